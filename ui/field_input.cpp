/*
 * Judges single key presses and repairs text in place, keeping the cursor on the same character.
 */
#include "field_input.h"

#include <QKeyEvent>
#include <QKeySequence>

bool TypesWithModifier(const QKeyEvent& key) {
  constexpr Qt::KeyboardModifiers kHeld = Qt::AltModifier | Qt::MetaModifier | Qt::ControlModifier;
  // Alt+5 carries the text "5" and goes on; a Ctrl press whose text is a control character stops
  // here.
  if ((key.modifiers() & kHeld) == 0 || key.text().isEmpty() || !key.text().front().isPrint()) {
    return false;
  }
  for (QKeySequence::StandardKey editing :
       {QKeySequence::Copy, QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo,
        QKeySequence::Redo, QKeySequence::SelectAll}) {
    if (key.matches(editing)) return false;
  }
  return true;
}

QValidator::State WholeCharacters::validate(QString& input, int& position) const {
  for (qsizetype i = 0; i < input.size(); ++i) {
    const bool paired =
        (input[i].isHighSurrogate() && i + 1 < input.size() && input[i + 1].isLowSurrogate()) ||
        (input[i].isLowSurrogate() && i > 0 && input[i - 1].isHighSurrogate());
    if (input[i].isSurrogate() && !paired) {
      // The next unit moves into place i, so i is stepped back and visited again. Removing a lone
      // half at 1 moves a cursor at 3 to 2.
      input.remove(i, 1);
      if (position > i) --position;
      --i;
    }
  }
  return Acceptable;
}
