#pragma once
// A one-line text input. A press on it focuses it and turns on the platform's text input
// (the on-screen keyboard and input methods, so Chinese can be typed); a press elsewhere,
// Enter, or deactivation ends the edit. The character limit counts code points (a Chinese
// character is one) and also applies to text set from code.
#include <string>

#include "engine/core/event.h"
#include "engine/ui/selectable.h"

namespace eng {

class Text;

class InputField : public Selectable,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public ITextInputHandler {
 public:
  InputField();
  static void describe(Fields<InputField>& f);

  Ref<Text> textComponent;   // shows the text
  Ref<Graphic> placeholder;  // shown while the text is empty
  Color caretColor{0.2f, 0.2f, 0.2f, 1};
  float caretWidth = 2;
  // Seconds per blink cycle in real time; 0 keeps the caret on.
  float caretBlinkRate = 0.85f;

  const std::string& text() const { return text_; }
  // Truncated to the limit; raises onValueChanged when it changed.
  void setText(const std::string& t);
  void setTextWithoutNotify(const std::string& t);
  int characterLimit() const { return characterLimit_; }
  // 0 for none. Lowering it cuts the current text.
  void setCharacterLimit(int n);

  bool isFocused() const { return focused_; }
  // Focus from code (as a press would) and back.
  void activateInputField();
  void deactivateInputField();

  // The caret, counted in code points of the text.
  int caretPosition() const { return caret_; }
  // The composition an input method is building (not yet part of the text).
  const std::string& composition() const { return composition_; }

  Event<const std::string&> onValueChanged;
  // Raised when an edit ends (focus lost, Enter), with the text.
  Event<const std::string&> onEndEdit;

  void onSelect() override;
  void onDeselect() override;
  void onTextInput(const TextEvent& e) override;

  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void update() override;

 protected:
  bool hasSelectedLook() const override { return focused_; }

 private:
  void insert(const std::string& s);
  void changed(bool notify);
  void refreshDisplay();
  void startPlatformInput(bool on);

  std::string text_;
  int characterLimit_ = 0;
  bool focused_ = false;
  int caret_ = 0;
  std::string composition_;
  double focusTime_ = 0;
  int displayStart_ = 0;  // first code point shown when the text is wider than the field
};

}  // namespace eng
