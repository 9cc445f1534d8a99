/*
 * Adds productID to the data fields described by the button base.
 */
#include "game/ui/buttons/button_iap.h"

void ButtonIAP::describe(eng::Fields<ButtonIAP>& f) {
  f.base<ButtonBase>();
  f.field("productID", &ButtonIAP::productID);
}
