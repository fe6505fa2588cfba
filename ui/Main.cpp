#include "Main.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QColor>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFont>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <cmath>
#include <cstdlib>
#include <utility>

#include "field_input.h"

namespace {

using scoring::Slot;
using scoring::TScoreVariant;

constexpr QRect kInitialClientArea{649, 246, 732, 353};
const QColor kLabelColour{128, 255, 255};
const QColor kActiveSelectorColour{0, 0, 255};
// Text on those fixed backgrounds has a fixed colour too, whatever the
// desktop theme's text colour: black on the light cyan, white on the blue.
const QColor kLabelTextColour{Qt::black};
const QColor kActiveSelectorTextColour{Qt::white};

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Message boxes are titled with the program's file name, without folder and
// extension.
QString ProgramTitle() {
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

// Every control: Calibri (or its metric twin), 24 pixels, normal weight,
// variable pitch.
QFont ControlFont() {
  QFont font(QStringLiteral("Calibri"));
  font.setPixelSize(24);
  font.setWeight(QFont::Normal);
  font.setFixedPitch(false);
  return font;
}

template <class Control>
Control* Place(QWidget* window, const char* name, QRect geometry, const char* text) {
  auto* control = new Control(QString::fromUtf8(text), window);
  control->setObjectName(QString::fromLatin1(name));
  control->setGeometry(geometry);
  control->setFont(ControlFont());
  return control;
}

QLineEdit* PlaceEdit(QWidget* window, const char* name, QRect geometry, const char* text,
                     int maxLength) {
  auto* edit = Place<QLineEdit>(window, name, geometry, text);
  edit->setMaxLength(maxLength);
  edit->setValidator(new WholeCharacters(edit));
  return edit;
}

// Opaque, light cyan, one line at the top left, clipped at the edge.
QLabel* PlaceLabel(QWidget* window, const char* name, QRect geometry, const char* text) {
  auto* label = Place<QLabel>(window, name, geometry, text);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setAutoFillBackground(true);
  QPalette palette = label->palette();
  palette.setColor(QPalette::Window, kLabelColour);
  palette.setColor(QPalette::WindowText, kLabelTextColour);
  label->setPalette(palette);
  return label;
}

// Selectors take the focus when clicked; the tab key never lands on one,
// because the only checked selector is always the disabled one.
QRadioButton* PlaceSelector(QWidget* window, const char* name, QRect geometry, const char* text) {
  auto* selector = Place<QRadioButton>(window, name, geometry, text);
  selector->setFocusPolicy(Qt::ClickFocus);
  selector->setAutoFillBackground(true);
  return selector;
}

// Buttons take the focus when clicked but are no tab stops; neither is a
// default button.
QPushButton* PlaceButton(QWidget* window, const char* name, QRect geometry, const char* text) {
  auto* button = Place<QPushButton>(window, name, geometry, text);
  button->setFocusPolicy(Qt::ClickFocus);
  button->setAutoDefault(false);
  return button;
}

// The window is centred on the whole screen by its reported (client) size:
// the halves are exact and the difference rounds to nearest, ties to even.
int CentredStart(int screenExtent, int windowExtent) {
  return static_cast<int>(std::lrint(screenExtent / 2.0 - windowExtent / 2.0));
}

// Assistive technology sees the form as a window (a plain QWidget would be
// announced as a filler).
QAccessibleInterface* AccessibleAsWindow(const QString& className, QObject* object) {
  if (className != QLatin1String("TForm1") || !object->isWidgetType()) return nullptr;
  return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
}

bool IsArrowKey(int key) {
  return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  setWindowTitle(QStringLiteral("Dagwaarde, Nimbusgilde"));
  setGeometry(kInitialClientArea);

  optNMB = PlaceSelector(this, "optNMB", {16, 16, 138, 33}, "NMB versie");
  optWOL = PlaceSelector(this, "optWOL", {240, 16, 215, 33}, "Weer Online versie");
  optZon = PlaceSelector(this, "optZon", {496, 16, 210, 33}, "Zonneschijn versie");
  Nbw = PlaceEdit(this, "Nbw", {24, 80, 80, 37}, "0", 1);
  Wind = PlaceEdit(this, "Wind", {24, 136, 80, 37}, "0", 2);
  Neerslag = PlaceEdit(this, "Neerslag", {24, 184, 80, 37}, "0", 2);
  Mist = PlaceEdit(this, "Mist", {24, 240, 80, 37}, "0", 2);
  Windsnelheid = PlaceLabel(this, "Windsnelheid", {120, 136, 588, 37}, "Bewolking");
  Neerslagduur = PlaceLabel(this, "Neerslagduur", {120, 184, 588, 37}, "Bewolking");
  Mistduur = PlaceLabel(this, "Mistduur", {120, 240, 588, 37}, "Bewolking");
  DWuit = Place<QLineEdit>(this, "DWuit", {24, 296, 80, 37}, "10");
  Dagwaarde = PlaceLabel(this, "Dagwaarde", {120, 296, 298, 37}, "Dagwaarde");
  Bewolking = PlaceLabel(this, "Bewolking", {118, 80, 588, 37}, "Bewolking");
  cmdStop = PlaceButton(this, "cmdStop", {609, 296, 99, 37}, "Stop");
  Clear = PlaceButton(this, "Clear", {440, 296, 155, 37}, "Invoer wissen");

  DWuit->setReadOnly(true);
  DWuit->setFocusPolicy(Qt::ClickFocus);
  optNMB->setChecked(true);

  fields_ = {Nbw, Wind, Neerslag, Mist};
  descriptions_ = {Bewolking, Windsnelheid, Neerslagduur, Mistduur};
  selectors_ = {optNMB, optWOL, optZon};

  // Each label names its field for assistive technology: the fields carry
  // their current description, the result field "Dagwaarde".
  for (Slot slot : scoring::kSlots) descriptions_[slot]->setBuddy(fields_[slot]);
  Dagwaarde->setBuddy(DWuit);
  [[maybe_unused]] static const bool factoryInstalled =
      (QAccessible::installFactory(AccessibleAsWindow), true);

  // The order in which the tab key (for the edits) and the arrow keys (on
  // selectors and buttons) move the focus.
  const std::array<QWidget*, 10> tabOrder{Nbw,    Wind,   Neerslag, Mist,    optWOL,
                                          optZon, optNMB, DWuit,    cmdStop, Clear};
  for (std::size_t i = 0; i + 1 < tabOrder.size(); ++i) {
    setTabOrder(tabOrder[i], tabOrder[i + 1]);
  }
  for (QWidget* control : tabOrder) control->installEventFilter(this);

  ReadNumberFormat();

  // Bound only now that the initial texts are in place: building the window
  // computes nothing.
  for (QLineEdit* field : fields_) {
    connect(field, &QLineEdit::textChanged, this, &TForm1::BerekenClick);
  }
  connect(optNMB, &QRadioButton::toggled, this, [this](bool on) { if (on) optNMBClick(); });
  connect(optWOL, &QRadioButton::toggled, this, [this](bool on) { if (on) optWOLClick(); });
  connect(optZon, &QRadioButton::toggled, this, [this](bool on) { if (on) optZonClick(); });
  connect(Clear, &QPushButton::clicked, this, &TForm1::ClearClick);
  connect(cmdStop, &QPushButton::clicked, this, &TForm1::cmdStopClick);

  // The first tab stop gets the focus, text selected, when the window is
  // first activated.
  Nbw->setFocus(Qt::TabFocusReason);
  Nbw->selectAll();
}

std::string TForm1::FieldText(Slot slot) const { return fields_[slot]->text().toStdString(); }

void TForm1::SetFieldText(Slot slot, std::string_view text) {
  const QString value = FromUtf8(text);
  if (fields_[slot]->text() == value) return;
  fields_[slot]->setText(value);  // its change event runs the pass before this returns
}

void TForm1::SetResultText(std::string_view text) { DWuit->setText(FromUtf8(text)); }

namespace {

// The boxes' buttons carry their captions as described, without the
// mnemonics some platform themes add ("&Cancel" under GTK): a message box
// presses a button for its mnemonic letter even without Alt, and a letter
// typed on into the field must never end the program.
void PlainCaptions(QMessageBox& box) {
  for (const auto& [button, caption] : {std::pair{QMessageBox::Ok, "OK"},
                                        std::pair{QMessageBox::Cancel, "Cancel"}}) {
    if (QAbstractButton* shown = box.button(button)) {
      shown->setText(QString::fromLatin1(caption));
      shown->setShortcut(QKeySequence());
    }
  }
}

}  // namespace

void TForm1::ShowInfo(std::string_view text) {
  QMessageBox box(QMessageBox::NoIcon, ProgramTitle(), FromUtf8(text), QMessageBox::Ok, this);
  PlainCaptions(box);
  box.setDefaultButton(QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();
  ReturnFromBox();
}

// The window is activated as soon as it is first shown (some X sessions
// would leave a new window without the keyboard focus), and that first
// activation is handled here, before the window is mapped, so the user never
// sees it off-centre or with the placeholder captions.
void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (activated_) return;
  activated_ = true;
  activateWindow();
  FormActivate();
}

void TForm1::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LocaleChange) ReadNumberFormat();
  QWidget::changeEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::FocusOut: {
      // Leaving the first field recalculates, but only for a move to another
      // control of this window: not when the window is deactivated or a
      // message box opens.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      if (watched == selectAllOnRelease_) selectAllOnRelease_ = nullptr;
      if (watched == Nbw && reason != Qt::ActiveWindowFocusReason &&
          reason != Qt::PopupFocusReason) {
        BerekenClick();
      }
      break;
    }
    case QEvent::FocusIn:
      // An edit given the focus by a click has its text selected once the
      // click ends (Qt selects only on keyboard focus).
      if (static_cast<QFocusEvent*>(event)->reason() == Qt::MouseFocusReason) {
        selectAllOnRelease_ = qobject_cast<QLineEdit*>(watched);
      }
      break;
    case QEvent::MouseButtonRelease:
      if (watched == selectAllOnRelease_) {
        selectAllOnRelease_->selectAll();
        selectAllOnRelease_ = nullptr;
      }
      break;
    case QEvent::KeyPress: {
      // On selectors and buttons the arrow keys move the focus along the tab
      // order to any enabled control, and never check a selector.
      const auto* key = static_cast<QKeyEvent*>(event);
      if (qobject_cast<QAbstractButton*>(watched) != nullptr && IsArrowKey(key->key())) {
        MoveFocusAlongTabOrder(key->key() == Qt::Key_Right || key->key() == Qt::Key_Down);
        return true;
      }
      // Alt+S looking for "Stop" must not type an "s" into a field.
      if (qobject_cast<QLineEdit*>(watched) != nullptr && TypesWithModifier(*key)) return true;
      break;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void TForm1::MoveFocusAlongTabOrder(bool forward) {
  QWidget* const current = focusWidget();
  if (current == nullptr) return;
  QWidget* candidate = current;
  do {
    candidate = forward ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
  } while (candidate != current &&
           !(isAncestorOf(candidate) && candidate->isEnabled() && candidate->isVisible() &&
             candidate->focusPolicy() != Qt::NoFocus));
  candidate->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void TForm1::FormActivate() {
  const QSize screenSize = screen()->geometry().size();
  move(CentredStart(screenSize.width(), width()), CentredStart(screenSize.height(), height()));
  state_.variant = TScoreVariant::svNMB;
  ShowSelectorLook();
  ShowDescriptions();
  SetResultText("");
}

// Runs once per event delivery: an error escaping the pass is reported here,
// and whatever raised the event (a user edit, or code setting a text) goes
// on afterwards.
void TForm1::BerekenClick() {
  try {
    scoring::BerekenClick(state_, *this, numberFormat_);
  } catch (const scoring::ConversionError& error) {
    ReportError(error.message());
  } catch (const std::exception& error) {
    ReportError(error.what());
  }
}

void TForm1::SelectVariant(TScoreVariant variant) {
  // Each real change runs a pass in the variant that is still active.
  for (Slot slot : scoring::kSlots) SetFieldText(slot, "0");
  state_.variant = variant;
  ShowSelectorLook();
  const scoring::VariantRules& rules = scoring::RulesOf(variant);
  for (Slot slot : scoring::kSlots) fields_[slot]->setMaxLength(rules.bySlot[slot].inputLimit);
  ShowDescriptions();
  SetResultText("");
}

// The active variant's selector is disabled and blue, the others enabled with
// the default button face.
void TForm1::ShowSelectorLook() {
  for (std::size_t i = 0; i < selectors_.size(); ++i) {
    QRadioButton* const selector = selectors_[i];
    const bool active = i == static_cast<std::size_t>(state_.variant);
    // Disabling the focused selector would hand the focus to the next
    // control; the window itself keeps it instead. Asked of the window's
    // focus widget rather than hasFocus(): after a message box the window
    // may not be active again yet, and its activation then restores the
    // focus to whatever the window's focus widget is.
    if (active && focusWidget() == selector) setFocus(Qt::OtherFocusReason);
    selector->setEnabled(!active);
    const QPalette::ColorRole role = selector->backgroundRole();
    QPalette palette = selector->palette();
    palette.setColor(role, active ? kActiveSelectorColour : QApplication::palette().color(role));
    // Only the active selector is disabled: its text is drawn in the
    // disabled text colour.
    palette.setColor(QPalette::Disabled, QPalette::WindowText,
                     active ? kActiveSelectorTextColour
                            : QApplication::palette().color(QPalette::Disabled,
                                                            QPalette::WindowText));
    selector->setPalette(palette);
  }
}

void TForm1::ShowDescriptions() {
  const scoring::VariantRules& rules = scoring::RulesOf(state_.variant);
  for (Slot slot : scoring::kSlots) {
    descriptions_[slot]->setText(FromUtf8(rules.bySlot[slot].description));
  }
}

void TForm1::ClearClick() {
  const scoring::VariantRules& rules = scoring::RulesOf(state_.variant);
  for (Slot slot : scoring::kSlots) SetFieldText(slot, rules.bySlot[slot].clearedText);
}

void TForm1::cmdStopClick() { std::_Exit(EXIT_SUCCESS); }

// The top-level error report. "OK" goes on with the window as the failed
// handler left it; "Cancel", Esc, the close box or a second error while the
// box is open end the program.
void TForm1::ReportError(const std::string& message) {
  if (reportingError_) std::_Exit(EXIT_SUCCESS);
  QString body = FromUtf8(message);
  if (!body.endsWith(u'.')) body += u'.';
  body += QStringLiteral(
      "\n\nPress OK to ignore and risk data corruption.\nPress Cancel to kill the program.");

  QMessageBox box(QMessageBox::Critical, ProgramTitle(), body,
                  QMessageBox::Ok | QMessageBox::Cancel, this);
  PlainCaptions(box);
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Cancel);
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  reportingError_ = true;
  const int answer = box.exec();
  reportingError_ = false;
  ReturnFromBox();
  if (answer != QMessageBox::Ok) std::_Exit(EXIT_SUCCESS);
}

// Once a box is closed the window, and in it the control that had the focus,
// gets the focus back; not every window system reactivates it by itself.
void TForm1::ReturnFromBox() {
  if (isVisible()) activateWindow();
}

// The user's regional settings: Qt's default locale is the system locale.
void TForm1::ReadNumberFormat() {
  const QLocale user;
  numberFormat_ = scoring::NumberFormatFrom(user.decimalPoint().toStdString(),
                                            user.groupSeparator().toStdString());
}
