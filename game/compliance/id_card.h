#pragma once
// The 18-character resident identity number: 17 digits and a check character (a digit, or X
// for 10) chosen so that the weighted sum of the 17 digits, taken modulo 11, maps to it.
// Header-only so the development server checks numbers exactly as the game does.
#include <array>
#include <string_view>

struct IdCardNumber {
  static constexpr int kLength = 18;
  static constexpr std::array<int, 17> kWeights = {7, 9, 10, 5,  8, 4, 2, 1, 6,
                                                   3, 7, 9,  10, 5, 8, 4, 2};
  // Check value for each remainder of the weighted sum; 10 stands for X.
  static constexpr std::array<int, 11> kCheckValues = {1, 0, 10, 9, 8, 7, 6, 5, 4, 3, 2};

  // The text exactly as given: no trimming, so a trailing space fails.
  static constexpr bool isValid(std::string_view number) {
    if (number.size() != kLength) return false;
    int sum = 0;
    for (int i = 0; i < 17; ++i) {
      char c = number[i];
      if (c < '0' || c > '9') return false;
      sum += (c - '0') * kWeights[i];
    }
    char last = number[17];
    int check = -1;
    if (last >= '0' && last <= '9') check = last - '0';
    if (last == 'X' || last == 'x') check = 10;
    return check >= 0 && kCheckValues[sum % 11] == check;
  }

  // Characters 7 to 14, the birth date as "yyyyMMdd"; only meaningful for a valid number.
  static constexpr std::string_view birthDate(std::string_view number) {
    return number.size() >= 14 ? number.substr(6, 8) : std::string_view();
  }
};
