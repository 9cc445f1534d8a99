/*
 * Edits one line of text and shows it through a Text component. Selection starts and ends an edit;
 * between the two, text events change text_ and caret_, and refreshDisplay() rebuilds the visible
 * part. caret_ and displayStart_ count code points, not bytes, so edits decode the UTF-8 text,
 * change it and encode it again. The unfinished composition is kept apart from text_ and is merged
 * in for display only. update() just blinks the caret.
 */
#include "engine/ui/input_field.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/ui/event_system.h"
#include "engine/ui/font.h"
#include "engine/ui/input_bridge.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/utf8.h"

namespace eng {

namespace {
// One line of printable text: line breaks, tabs and other control characters go.
std::u32string printable(std::string_view s) {
  std::u32string out;
  // "a", tab, "b", newline becomes "ab".
  for (char32_t c : utf8::decode(s))
    if (c >= 0x20 && c != 0x7F) out.push_back(c);
  return out;
}
}  // namespace

InputField::InputField() {
  setHooks(kUpdate);
}

void InputField::describe(Fields<InputField>& f) {
  f.base<Selectable>();
  f.field("textComponent", &InputField::textComponent);
  f.field("placeholder", &InputField::placeholder);
  f.field("text", &InputField::text_);
  f.field("characterLimit", &InputField::characterLimit_);
  f.field("caretColor", &InputField::caretColor);
  f.field("caretWidth", &InputField::caretWidth);
  f.field("caretBlinkRate", &InputField::caretBlinkRate);
}

void InputField::awake() {
  Selectable::awake();
  if (!textComponent) textComponent.reset(getComponentInChildren<Text>(true));
  // Data may hold more than the limit allows or characters a line cannot show.
  setTextWithoutNotify(text_);
}

void InputField::onEnable() {
  Selectable::onEnable();
  refreshDisplay();
}

void InputField::onDisable() {
  // Inactive components hear no deselect from the event system: end the edit here.
  onDeselect();
  EventSystem* es = EventSystem::of(engine());
  if (es && es->selected() == &gameObject()) es->setSelected(nullptr);
  if (Text* t = textComponent.get()) t->clearCaret();
  Selectable::onDisable();
}

void InputField::setTextWithoutNotify(const std::string& t) {
  std::u32string s = printable(t);
  // The limit counts code points after cleaning; 0 means no limit.
  if (characterLimit_ > 0 && s.size() > static_cast<size_t>(characterLimit_))
    s.resize(characterLimit_);
  text_ = utf8::encode(s);
  int len = static_cast<int>(s.size());
  // Outside an edit the caret goes to the end. During one it keeps its place unless the text
  // became shorter: a caret at 5 in a new text of 3 moves to 3.
  if (caret_ > len || !focused_) caret_ = len;
  refreshDisplay();
}

void InputField::setText(const std::string& t) {
  std::string before = text_;
  setTextWithoutNotify(t);
  // Compared after cleaning and cutting, so input that reduces to the present text raises nothing.
  if (text_ != before) onValueChanged.raise(text_);
}

void InputField::setCharacterLimit(int n) {
  characterLimit_ = n < 0 ? 0 : n;
  // Applies the new limit to the present text; listeners hear of it if that shortened it.
  setText(text_);
}

void InputField::activateInputField() {
  // Going through the event system keeps its selection in step with the field. Without one, the
  // field starts the edit itself.
  if (EventSystem* es = EventSystem::of(engine()))
    es->setSelected(&gameObject());
  else
    onSelect();
}

void InputField::deactivateInputField() {
  EventSystem* es = EventSystem::of(engine());
  if (es && es->selected() == &gameObject())
    es->setSelected(nullptr);
  else if (focused_)
    onDeselect();
}

void InputField::onSelect() {
  // Selecting a focused field again must not move the caret or restart the keyboard.
  if (focused_ || !isInteractable()) return;
  focused_ = true;
  composition_.clear();
  caret_ = static_cast<int>(utf8::length(text_));
  focusTime_ = engine().time().realtimeSinceStartup();
  startPlatformInput(true);
  refreshState(false);
  refreshDisplay();
}

void InputField::onDeselect() {
  if (!focused_) return;
  focused_ = false;
  // An unfinished composition is dropped, as when the keyboard closes mid-word.
  composition_.clear();
  startPlatformInput(false);
  if (Text* t = textComponent.get()) t->clearCaret();
  if (isActiveAndEnabled()) refreshState(false);
  refreshDisplay();
  // Raised last, when focus, keyboard and display are settled, so a handler sees a finished edit
  // and may start another.
  onEndEdit.raise(text_);
}

void InputField::startPlatformInput(bool on) {
  Rect r = RectTransform::ensure(gameObject()).worldRect();
  setPlatformTextInput(engine(), on, r);
}

void InputField::insert(const std::string& s) {
  std::u32string cur = utf8::decode(text_);
  std::u32string add = printable(s);
  if (characterLimit_ > 0) {
    // The comparison comes first because the unsigned subtraction would wrap if the text were over
    // the limit. With a limit of 10 and 8 present, two of five pasted characters fit.
    size_t room = cur.size() >= static_cast<size_t>(characterLimit_)
                      ? 0
                      : static_cast<size_t>(characterLimit_) - cur.size();
    if (add.size() > room) add.resize(room);
  }
  if (add.empty()) return;
  cur.insert(static_cast<size_t>(caret_), add);
  // Moves past the added text before changed() redraws with the caret.
  caret_ += static_cast<int>(add.size());
  text_ = utf8::encode(cur);
  changed(true);
}

void InputField::changed(bool notify) {
  refreshDisplay();
  focusTime_ = engine().time().realtimeSinceStartup();  // the caret shows at once after a key
  if (notify) onValueChanged.raise(text_);
}

void InputField::onTextInput(const TextEvent& e) {
  // A field that stops being interactable during an edit keeps its focus but ignores keys.
  if (!focused_ || !isInteractable()) return;
  std::u32string cur = utf8::decode(text_);
  int len = static_cast<int>(cur.size());
  switch (e.type) {
    case TextEvent::Type::Text:
      composition_.clear();
      insert(e.text);
      // insert() returns early when nothing fits or is printable, yet the cleared composition must
      // still leave the screen.
      refreshDisplay();
      break;
    case TextEvent::Type::Editing:
      // Composition text does not count towards the limit and raises no change event until it
      // arrives as Text.
      composition_ = utf8::encode(printable(e.text));
      refreshDisplay();
      break;
    case TextEvent::Type::Backspace:
      // Backspace removes the character before the caret, Delete the one after: in "abcd" with the
      // caret at 3, they remove "c" and "d".
      if (caret_ > 0) {
        cur.erase(static_cast<size_t>(caret_ - 1), 1);
        --caret_;
        text_ = utf8::encode(cur);
        changed(true);
      }
      break;
    case TextEvent::Type::Delete:
      if (caret_ < len) {
        cur.erase(static_cast<size_t>(caret_), 1);
        text_ = utf8::encode(cur);
        changed(true);
      }
      break;
    case TextEvent::Type::Left:
      if (caret_ > 0) --caret_;
      // Redraws, since the view may have to scroll, and restarts the blink, but the text is the
      // same and so nobody is notified.
      changed(false);
      break;
    case TextEvent::Type::Right:
      if (caret_ < len) ++caret_;
      changed(false);
      break;
    case TextEvent::Type::Home:
      caret_ = 0;
      changed(false);
      break;
    case TextEvent::Type::End:
      caret_ = len;
      changed(false);
      break;
    case TextEvent::Type::Submit:
      // Ends the edit by the ordinary route, so onEndEdit is raised from onDeselect().
      deactivateInputField();
      break;
  }
}

void InputField::refreshDisplay() {
  bool empty = text_.empty() && composition_.empty();
  if (Graphic* p = placeholder.get()) p->setEnabled(empty);
  Text* t = textComponent.get();
  if (!t) return;
  std::u32string shown = utf8::decode(text_);
  int caret = std::min(caret_, static_cast<int>(shown.size()));
  std::u32string comp = utf8::decode(composition_);
  // The composition appears at the caret, and the caret is drawn behind it.
  shown.insert(static_cast<size_t>(caret), comp);
  int caretShown = caret + static_cast<int>(comp.size());

  // A text wider than the field scrolls so the caret stays in view.
  const Font* f = t->font();
  float width = t->rectTransform().rect().width;
  float size = static_cast<float>(t->fontSize());
  auto widthOf = [&](int b, int e) {
    float w = 0;
    for (int i = b; i < e; ++i) w += f->advance(shown[i], size);
    return w;
  };
  int n = static_cast<int>(shown.size());
  int start = 0, end = n;
  // Without a font or a width nothing can be measured, so the whole text is shown. The font test
  // must precede widthOf(), which uses f.
  if (f && width > 0 && widthOf(0, n) > width) {
    // Starts from the previous scroll position so the view moves no more than needed; the clamp
    // covers text that has become shorter. With 8 characters of width 10 in a field of 50 and the
    // caret at the end, start goes from 0 to 3 and characters 3 to 7 show. Home then brings start
    // back to 0, and end grows to 5.
    start = std::clamp(displayStart_, 0, n);
    if (caretShown < start) start = caretShown;
    while (start < caretShown && widthOf(start, caretShown) > width) ++start;
    end = caretShown;
    while (end < n && widthOf(start, end + 1) <= width) ++end;
    // Room left at the end (text deleted): bring earlier characters back into view.
    while (start > 0 && widthOf(start - 1, end) <= width) --start;
  }
  displayStart_ = start;
  t->setText(utf8::encode(shown.substr(start, end - start)));
  if (focused_)
    t->setCaret(caretShown - start, caretColor, caretWidth);
  else
    t->clearCaret();
}

void InputField::update() {
  Text* t = textComponent.get();
  if (!t || !focused_) return;
  bool on = true;
  if (caretBlinkRate > 0) {
    // The rate is the length of a full blink: at 1 the caret shows for the first half second and
    // hides for the next. Zero or less leaves it steady.
    double phase = std::fmod(engine().time().realtimeSinceStartup() - focusTime_, caretBlinkRate);
    on = phase < caretBlinkRate * 0.5;
  }
  Color c = caretColor;
  // Hides the caret through the alpha of a copy, leaving caretColor as set.
  if (!on) c.a = 0;
  int index = 0;
  std::u32string shown = utf8::decode(t->text());
  // The same position refreshDisplay() uses, relative to the visible part: caret 8 with the view
  // starting at 3 gives 5. The limits keep it inside the shown text.
  index = std::min(caret_ + static_cast<int>(utf8::length(composition_)) - displayStart_,
                   static_cast<int>(shown.size()));
  t->setCaret(std::max(0, index), c, caretWidth);
}

}  // namespace eng
