// The window's behaviour, driven through its controls by object name.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

#include "Main.h"
#include "box_closer.h"
#include "desktop.h"

namespace {

// The message texts are compared exactly, so a change of wording in the window must be made here
// as well.
const QString kOutOfRange = QStringLiteral("Invoer buiten toegestane grenzen");
const QString kIntegersOnly = QStringLiteral("Alleen gehele getalen");
const QColor kBlue{0, 0, 255};
// The default for the tests: a point for decimals and a comma for thousands. The comma locale
// swaps the two.
const QLocale kPointLocale{QLocale::English, QLocale::UnitedStates};  // "." and ","
const QLocale kCommaLocale{QLocale::Dutch, QLocale::Netherlands};    // "," and "."

// In the order in which Descriptions() and FieldAccessibleNames() read the controls: cloud, wind,
// precipitation, fog. Both compare whole lists, so the order counts.
const QStringList kNmbDescriptions{
    "Gemiddelde bewolking (06, 10, 14, 18 UTC) in achtsten.",
    "Maximale (3 uursgemiddelde) windsnelheid overdag in Bft.",
    "Aantal uurvakken met neerslag, overdag.",
    "Aantal uurvakken overdag met mist.",
};
const QStringList kWolDescriptions{
    "Gemiddelde bewolking (in achtsten) overdag.",
    "Maximale windsnelheid overdag in Bft.",
    "Neerslagduur in minuten, overdag.",
    "Aantal uurvakken overdag met mist.",
};

// The full stop after the message is added here, so callers pass the message without one.
QString ErrorBody(const QString& message) {
  return message + QStringLiteral(
                       ".\n\nPress OK to ignore and risk data corruption.\n"
                       "Press Cancel to kill the program.");
}

}  // namespace

// Qt Test runs init() before and cleanup() after each test function and each data row, so each
// starts with a new window in the NMB variant, focus in Nbw. A test that provokes a message box
// must have a BoxCloser alive before the keystroke or click: the box is modal, and the closer's
// timer is what answers it.
class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TForm1> form_;

  // Matches on type as well as name, so a label or button needs its own type, or QWidget, as the
  // argument.
  template <class Control = QLineEdit>
  Control* Find(const QString& name) const {
    auto* control = form_->findChild<Control*>(name);
    // qFatal ends the whole run, so callers can use the result without a null check.
    if (control == nullptr) qFatal("no control %s", qPrintable(name));
    return control;
  }

  QLineEdit* DWuit() const { return Find("DWuit"); }

  // Same order as the descriptions: cloud, wind, precipitation, fog.
  QStringList FieldTexts() const {
    return {Find("Nbw")->text(), Find("Wind")->text(), Find("Neerslag")->text(),
            Find("Mist")->text()};
  }

  QStringList Descriptions() const {
    return {Find<QLabel>("Bewolking")->text(), Find<QLabel>("Windsnelheid")->text(),
            Find<QLabel>("Neerslagduur")->text(), Find<QLabel>("Mistduur")->text()};
  }

  // Clicks a control as the user does: press and release in its middle.
  void Click(const QString& name) const { QTest::mouseClick(Find<QWidget>(name), Qt::LeftButton); }

  // Clicks into a field, selects its text and types over it, one keystroke
  // at a time.
  void Type(const QString& field, const QString& text) const {
    // The click moves the focus, so typing into another field while Nbw has the focus first runs
    // the pass for leaving Nbw.
    Click(field);
    QTest::keyClick(Find(field), Qt::Key_A, Qt::ControlModifier);
    // Each keystroke is a change of its own and is scored at once: "500" passes through 5 and 50,
    // and a half-typed number can bring up a message.
    QTest::keyClicks(Find(field), text);
  }

  // Qt keeps the returned interface in its own cache, so callers must not delete it.
  static QAccessibleInterface* Accessible(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
  }

  QStringList FieldAccessibleNames() const {
    QStringList names;
    for (const char* field : {"Nbw", "Wind", "Neerslag", "Mist"}) {
      names << Accessible(Find(field))->text(QAccessible::Name);
    }
    return names;
  }

  // Asks for both: a palette colour is not painted as the background by a plain widget that does
  // not fill itself. The role is asked of the control, as it differs between kinds of widget.
  static bool HasBackground(const QWidget* control, const QColor& colour) {
    return control->autoFillBackground() &&
           control->palette().color(control->backgroundRole()) == colour;
  }

 private slots:
  void init() {
    form_ = std::make_unique<TForm1>();
    form_->show();
    form_->activateWindow();
    // Focus and activation depend on the window being active, so no test may begin before it is.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  }

  void cleanup() {
    // The window goes first, then the locale is put back for the tests that switch to the comma.
    form_.reset();
    QLocale::setDefault(kPointLocale);
  }

  void start_shows_zeros_an_empty_result_and_the_nmb_descriptions() {
    QCOMPARE(form_->windowTitle(), "Dagwaarde, Nimbusgilde");
    QCOMPARE(form_->size(), QSize(732, 353));
    QCOMPARE(FieldTexts(), QStringList({"0", "0", "0", "0"}));
    QCOMPARE(Find("Nbw")->maxLength(), 1);
    QCOMPARE(Find("Wind")->maxLength(), 2);
    QCOMPARE(Find("Neerslag")->maxLength(), 2);
    QCOMPARE(Find("Mist")->maxLength(), 2);
    // Empty and not 10: zeros in the fields give no result until a pass has run.
    QCOMPARE(DWuit()->text(), "");
    QVERIFY(DWuit()->isReadOnly());
    QCOMPARE(Descriptions(), kNmbDescriptions);
    QCOMPARE(QApplication::focusWidget(), Find("Nbw"));
    // The text is selected on focus, so the first keystroke replaces the 0.
    QCOMPARE(Find("Nbw")->selectedText(), "0");
  }

  void start_checks_disables_and_colours_the_nmb_selector() {
    auto* nmb = Find<QRadioButton>("optNMB");
    QVERIFY(nmb->isChecked());
    // The chosen selector is disabled, which is why clicking it again cannot reset the fields.
    QVERIFY(!nmb->isEnabled());
    QVERIFY(HasBackground(nmb, kBlue));
    for (const char* name : {"optWOL", "optZon"}) {
      auto* other = Find<QRadioButton>(name);
      QVERIFY(!other->isChecked());
      QVERIFY(other->isEnabled());
      QVERIFY(!HasBackground(other, kBlue));
    }
  }

  // The offscreen screen is 800 by 800: left 400 - 366 = 34, and top
  // 400 - 176.5 = 223.5, which rounds to the even 224.
  void first_activation_centres_the_window_on_the_screen() {
    // The expected position is worked out from this size, so another screen fails here, with a
    // clearer message.
    QCOMPARE(form_->screen()->geometry().size(), QSize(800, 800));
    QCOMPARE(form_->pos(), QPoint(34, 224));
  }

  // The last column marks the five labels with the cyan background; the others must not have it.
  void controls_have_their_places_fonts_and_colours_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("cyanLabel");
    QTest::newRow("optNMB") << "optNMB" << QRect(16, 16, 138, 33) << false;
    QTest::newRow("optWOL") << "optWOL" << QRect(240, 16, 215, 33) << false;
    QTest::newRow("optZon") << "optZon" << QRect(496, 16, 210, 33) << false;
    QTest::newRow("Nbw") << "Nbw" << QRect(24, 80, 80, 37) << false;
    QTest::newRow("Wind") << "Wind" << QRect(24, 136, 80, 37) << false;
    QTest::newRow("Neerslag") << "Neerslag" << QRect(24, 184, 80, 37) << false;
    QTest::newRow("Mist") << "Mist" << QRect(24, 240, 80, 37) << false;
    QTest::newRow("Windsnelheid") << "Windsnelheid" << QRect(120, 136, 588, 37) << true;
    QTest::newRow("Neerslagduur") << "Neerslagduur" << QRect(120, 184, 588, 37) << true;
    QTest::newRow("Mistduur") << "Mistduur" << QRect(120, 240, 588, 37) << true;
    QTest::newRow("DWuit") << "DWuit" << QRect(24, 296, 80, 37) << false;
    QTest::newRow("Dagwaarde") << "Dagwaarde" << QRect(120, 296, 298, 37) << true;
    QTest::newRow("Bewolking") << "Bewolking" << QRect(118, 80, 588, 37) << true;
    QTest::newRow("cmdStop") << "cmdStop" << QRect(609, 296, 99, 37) << false;
    QTest::newRow("Clear") << "Clear" << QRect(440, 296, 155, 37) << false;
  }

  void controls_have_their_places_fonts_and_colours() {
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(bool, cyanLabel);
    const QWidget* control = Find<QWidget>(name);
    QCOMPARE(control->geometry(), geometry);
    QCOMPARE(control->font().family(), "Calibri");
    QCOMPARE(control->font().pixelSize(), 24);
    QCOMPARE(control->font().weight(), QFont::Normal);
    // Calibri's metric twin stands in for it on Linux.
    QCOMPARE(QFontInfo(control->font()).family(), "Carlito");
    // Compared with the column and not just verified, so a cyan background on a field or button
    // fails too.
    QCOMPARE(HasBackground(control, QColor(128, 255, 255)), cyanLabel);
  }

  void typing_shows_the_score_data() {
    QTest::addColumn<QString>("selector");
    QTest::addColumn<QStringList>("edits");  // "field=text", typed in order
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("messages");
    // All zeros score 10. Cloud 6, wind 4 and precipitation 3 each cost 2 here, which leaves 4.
    QTest::newRow("nmb_worked_example")
        << "" << QStringList{"Nbw=6", "Wind=4", "Neerslag=3"} << "4" << QStringList{};
    QTest::newRow("nmb_cloud_out_of_range")
        << "" << QStringList{"Nbw=9"} << "?" << QStringList{kOutOfRange};
    // The "1" of "13" is still in range, so just the second keystroke brings the message. Typing 3
    // over it brings the score back without another.
    QTest::newRow("nmb_wind_out_of_range_then_mended")
        << "" << QStringList{"Wind=13", "Wind=3"} << "9" << QStringList{kOutOfRange};
    QTest::newRow("wol_rain_in_minutes")
        << "optWOL" << QStringList{"Neerslag=500"} << "6" << QStringList{};
    // "1" is a number, "1e" is not and is reported, "1e1" is 10 and costs one point. The next row,
    // 9.9, costs nothing, so the step lies above 9.9 and at most at 10.
    QTest::newRow("wol_exponent_after_half_typed_error")
        << "optWOL" << QStringList{"Neerslag=1e1"} << "9"
        << QStringList{ErrorBody("\"1e\" is an invalid float")};
    QTest::newRow("wol_decimal_minutes_at_threshold_cost_nothing")
        << "optWOL" << QStringList{"Neerslag=9.9"} << "10" << QStringList{};
    // The switch leaves the first field at 0, which costs three in this variant: 10 - 3 = 7. The
    // edit of Wind is there to start a pass.
    QTest::newRow("zon_no_sunshine_costs_three")
        << "optZon" << QStringList{"Wind=1"} << "7" << QStringList{};
  }

  void typing_shows_the_score() {
    QFETCH(QString, selector);
    QFETCH(QStringList, edits);
    QFETCH(QString, result);
    QFETCH(QStringList, messages);
    // Made before the first click or key, as either can open a box.
    BoxCloser boxes;
    // An empty selector means staying in the NMB variant the window starts in.
    if (!selector.isEmpty()) Click(selector);
    // The part before the first "=" names the field, the rest is typed into it.
    for (const QString& edit : edits) Type(edit.section('=', 0, 0), edit.section('=', 1));
    QCOMPARE(DWuit()->text(), result);
    QCOMPARE(boxes.texts(), messages);
  }

  void tab_after_start_shows_ten() {
    // Nothing was typed: leaving the first field is enough to run a pass over the zeros.
    QTest::keyClick(Find("Nbw"), Qt::Key_Tab);
    QCOMPARE(DWuit()->text(), "10");
    QCOMPARE(QApplication::focusWidget(), Find("Wind"));
    QCOMPARE(Find("Wind")->selectedText(), "0");
  }

  void typing_in_the_first_field_then_tab_runs_two_passes() {
    BoxCloser boxes;
    // The 0 is selected at the start, so the 9 replaces it. Without the selection the length limit
    // of 1 would refuse the key.
    QTest::keyClicks(Find("Nbw"), "9");
    // The focus returns some events after the box has closed, so this waits for it instead of
    // checking once.
    QTRY_COMPARE(QApplication::focusWidget(), Find("Nbw"));
    QTest::keyClick(Find("Nbw"), Qt::Key_Tab);
    // One message from the typed 9 and one from the pass on leaving the field.
    QCOMPARE(boxes.texts(), QStringList({kOutOfRange, kOutOfRange}));
  }

  void tab_and_backtab_cycle_through_the_four_fields() {
    // Starts from Nbw, which has the focus at first. The selectors, the result field and the
    // buttons are no part of the cycle.
    const QStringList forward{"Wind", "Neerslag", "Mist", "Nbw"};
    for (const QString& next : forward) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget()->objectName(), next);
    }
    const QStringList backward{"Mist", "Neerslag", "Wind", "Nbw"};
    for (const QString& previous : backward) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
      QCOMPARE(QApplication::focusWidget()->objectName(), previous);
      QCOMPARE(Find(previous)->selectedText(), "0");
    }
  }

  void letter_in_nmb_empties_the_field_and_keeps_the_result() {
    BoxCloser boxes;
    Type("Wind", "4");
    QCOMPARE(DWuit()->text(), "8");
    // The letter is scored as a change, reported and wiped. The empty field that remains neither
    // alters the 8 nor brings a second message.
    Type("Wind", "a");
    QCOMPARE(Find("Wind")->text(), "");
    QCOMPARE(DWuit()->text(), "8");
    QCOMPARE(boxes.texts(), QStringList({kIntegersOnly}));
  }

  void letter_with_an_earlier_field_out_of_range_shows_three_messages() {
    BoxCloser boxes;
    Type("Nbw", "9");
    Click("Wind");  // leaving Nbw shows its message once more
    // Drops the messages from typing and from leaving Nbw, so that those for the letter alone are
    // counted.
    boxes.shown.clear();
    QTest::keyClicks(Find("Wind"), "a");
    // The fields are checked from the first on: Nbw is reported before the letter in Wind. Once
    // the letter has been reported, Nbw is reported once more.
    QCOMPARE(boxes.texts(), QStringList({kOutOfRange, kIntegersOnly, kOutOfRange}));
    QCOMPARE(Find("Wind")->text(), "");
    QCOMPARE(DWuit()->text(), "?");
  }

  void information_box_has_the_program_title_no_icon_and_closes_with_escape() {
    BoxCloser boxes(BoxCloser::Answer::Escape);
    QTest::keyClicks(Find("Nbw"), "9");
    QCOMPARE(boxes.shown.size(), 1);
    const ShownBox& box = boxes.shown.front();
    // The title is the name of the test program and not the caption of the window.
    QCOMPARE(box.title, QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, QStringList({"OK"}));
    QCOMPARE(box.defaultButton, "OK");
    QCOMPARE(box.textFormat, Qt::PlainText);
    // Escape dismisses the box just as OK does, and the result still turns to a question mark.
    QCOMPARE(DWuit()->text(), "?");
    QTRY_COMPARE(QApplication::focusWidget(), Find("Nbw"));
  }

  void error_report_shows_the_message_and_ok_leaves_the_window_as_it_was() {
    BoxCloser boxes;
    Click("optZon");
    Type("Wind", "1");
    QCOMPARE(DWuit()->text(), "7");
    // Unlike in NMB, where the letter is wiped, it stays in the field here and the result keeps
    // its old value.
    Type("Wind", "a");
    QCOMPARE(boxes.shown.size(), 1);
    const ShownBox& box = boxes.shown.front();
    QCOMPARE(box.text, ErrorBody("\"a\" is an invalid float"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QStringList({"OK", "Cancel"}));
    QCOMPARE(box.defaultButton, "OK");
    QCOMPARE(box.title, QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
    QCOMPARE(Find("Wind")->text(), "a");
    QCOMPARE(DWuit()->text(), "7");
  }

  void error_report_shows_markup_in_the_field_as_plain_text() {
    BoxCloser boxes;
    Click("optWOL");
    Type("Neerslag", "<b>");
    // The field takes three characters in this variant, so "<b>" just fits.
    QCOMPARE(boxes.shown.size(), 3);  // "<", "<b" and "<b>" are each no number
    QCOMPARE(boxes.shown.back().text, ErrorBody("\"<b>\" is an invalid float"));
    QCOMPARE(boxes.shown.back().textFormat, Qt::PlainText);
  }

  void switching_to_weer_online_resets_the_fields_with_passes_in_nmb() {
    Type("Nbw", "6");
    Type("Wind", "4");
    Type("Neerslag", "3");
    QCOMPARE(DWuit()->text(), "4");
    // Set up after the typing, so it records just the changes caused by the switch.
    QSignalSpy results(DWuit(), &QLineEdit::textChanged);
    Click("optWOL");
    QCOMPARE(FieldTexts(), QStringList({"0", "0", "0", "0"}));
    QStringList shown;
    for (const QList<QVariant>& change : results) shown << change.front().toString();
    // The fields go to 0 one by one, each change scored in NMB: without cloud 6, without wind 8,
    // without precipitation 10. Mist was 0 already, so it adds no change. Last, the result is
    // emptied.
    QCOMPARE(shown, QStringList({"6", "8", "10", ""}));
    QCOMPARE(Descriptions(), kWolDescriptions);
    QCOMPARE(Find("Nbw")->maxLength(), 1);
    QCOMPARE(Find("Wind")->maxLength(), 2);
    // Minutes need three digits where hours need two.
    QCOMPARE(Find("Neerslag")->maxLength(), 3);
    QCOMPARE(Find("Mist")->maxLength(), 2);
  }

  void switching_back_runs_the_passes_in_the_variant_being_left() {
    BoxCloser boxes;
    Click("optWOL");
    Type("Nbw", "1");
    Type("Neerslag", "500");  // minutes: in range here, not in NMB
    // Cloud 1 costs one point and 500 minutes cost four: 10 - 1 - 4 = 5.
    QCOMPARE(DWuit()->text(), "5");
    QSignalSpy results(DWuit(), &QLineEdit::textChanged);
    Click("optNMB");
    QStringList shown;
    for (const QList<QVariant>& change : results) shown << change.front().toString();
    // Clearing the cloud gives 6 while the 500 minutes still stand. Were that pass run in NMB, 500
    // would be out of range and a message would appear.
    QCOMPARE(shown, QStringList({"6", "10", ""}));
    QCOMPARE(boxes.texts(), QStringList{});
    QCOMPARE(Descriptions(), kNmbDescriptions);
    QCOMPARE(Find("Neerslag")->maxLength(), 2);
  }

  void switching_moves_the_look_to_the_new_selector_and_the_focus_to_the_window() {
    Click("optZon");
    auto* nmb = Find<QRadioButton>("optNMB");
    auto* zon = Find<QRadioButton>("optZon");
    QVERIFY(zon->isChecked());
    QVERIFY(!zon->isEnabled());
    QVERIFY(HasBackground(zon, kBlue));
    QVERIFY(!nmb->isChecked());
    QVERIFY(nmb->isEnabled());
    QVERIFY(!HasBackground(nmb, kBlue));
    QVERIFY(Find<QRadioButton>("optWOL")->isEnabled());
    // The clicked selector becomes disabled and cannot hold the focus, so the window itself takes
    // it.
    QCOMPARE(QApplication::focusWidget(), form_.get());
    // Two digits, as this variant must be able to hold the 99 that Clear puts there.
    QCOMPARE(Find("Nbw")->maxLength(), 2);
    QCOMPARE(DWuit()->text(), "");
  }

  void tab_after_a_switch_goes_to_the_first_field() {
    Click("optWOL");
    QTest::keyClick(form_.get(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Find("Nbw"));
  }

  void clicking_the_checked_selector_does_nothing() {
    Click("optWOL");
    Type("Wind", "4");
    // A reset would make Wind 0 and empty the result; both stay as typed.
    Click("optWOL");
    QCOMPARE(Find("Wind")->text(), "4");
    QCOMPARE(DWuit()->text(), "8");
  }

  void clear_in_the_sunshine_variant_restores_ninety_nine() {
    Click("optZon");
    // The switch sets 0, while Clear below sets 99, so the two do not leave the same fields
    // behind.
    QCOMPARE(Find("Nbw")->text(), "0");
    Type("Wind", "1");
    QCOMPARE(DWuit()->text(), "7");
    Click("Clear");
    QCOMPARE(FieldTexts(), QStringList({"99", "0", "0", "0"}));
    // With 99 in the first field the three points for no sunshine are not taken off.
    QCOMPARE(DWuit()->text(), "10");
  }

  void clear_with_nothing_to_change_leaves_the_result_alone() {
    Click("optWOL");
    // The fields are 0 already, so no text changes and no pass runs. The switch has put the focus
    // on the window, so no field is left either.
    Click("Clear");
    QCOMPARE(DWuit()->text(), "");
  }

  void clicking_clear_right_after_start_first_runs_the_pass_for_leaving_the_first_field() {
    Click("Clear");
    // The fields do not change here either; the 10 comes from the focus leaving Nbw as the button
    // is clicked.
    QCOMPARE(DWuit()->text(), "10");
    QCOMPARE(QApplication::focusWidget(), Find<QWidget>("Clear"));
  }

  void clicking_a_selector_with_the_first_field_focused_passes_in_the_old_variant_first() {
    BoxCloser boxes;
    Type("Neerslag", "13");  // hours: out of range in NMB; minutes in Weer Online
    // The box has just closed; the next click can give Nbw the focus only once the window is
    // active again.
    QTRY_VERIFY(form_->isActiveWindow());
    Click("Nbw");
    boxes.shown.clear();
    Click("optWOL");
    // Leaving Nbw scores the 13 while NMB still holds, hence one message. The reset that follows
    // starts no second one, as it sets the 13 to 0.
    QCOMPARE(boxes.texts(), QStringList({kOutOfRange}));
    QCOMPARE(DWuit()->text(), "");
  }

  void clicking_a_field_selects_its_text() {
    Click("Mist");
    QCOMPARE(QApplication::focusWidget(), Find("Mist"));
    QCOMPARE(Find("Mist")->selectedText(), "0");
    // The read-only result field is selected as a whole on a click too, so its value is ready to
    // copy.
    Click("DWuit");
    QCOMPARE(DWuit()->selectedText(), "10");  // leaving Nbw did not run; Mist did not
  }

  void arrow_keys_on_buttons_and_selectors_follow_the_tab_order() {
    auto* clear = Find<QPushButton>("Clear");
    clear->setFocus(Qt::OtherFocusReason);
    // Right and Down go to the next control in the tab order, Left and Up to the previous one.
    // From Clear the next is Nbw, and it selects its text as with Tab.
    QTest::keyClick(clear, Qt::Key_Right);
    QCOMPARE(QApplication::focusWidget(), Find("Nbw"));
    QCOMPARE(Find("Nbw")->selectedText(), "0");

    clear->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(clear, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget()->objectName(), "cmdStop");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QCOMPARE(QApplication::focusWidget()->objectName(), "DWuit");

    auto* zon = Find<QRadioButton>("optZon");
    zon->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(zon, Qt::Key_Down);  // skips the disabled optNMB
    QCOMPARE(QApplication::focusWidget()->objectName(), "DWuit");
    zon->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(zon, Qt::Key_Left);
    QCOMPARE(QApplication::focusWidget()->objectName(), "optWOL");
    // A plain group of radio buttons would check the button that an arrow reaches. Here the arrow
    // moves just the focus, and the variant stays until the selector is pressed.
    QVERIFY(!Find<QRadioButton>("optWOL")->isChecked());
    QCOMPARE(form_->ScoreState().variant, scoring::TScoreVariant::svNMB);
  }

  void space_on_a_focused_selector_switches_the_variant() {
    auto* wol = Find<QRadioButton>("optWOL");
    // Focus is set directly, without a click, so the space bar alone must make the switch.
    wol->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(wol, Qt::Key_Space);
    QVERIFY(wol->isChecked());
    QCOMPARE(form_->ScoreState().variant, scoring::TScoreVariant::svWOL);
    QCOMPARE(Descriptions(), kWolDescriptions);
  }

  void first_field_does_not_recalculate_when_the_window_loses_activation() {
    // A second window takes the activation, and with it the focus, away from Nbw. That must not
    // count as leaving the field.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    // Still empty: a pass would have shown 10.
    QCOMPARE(DWuit()->text(), "");
    QCOMPARE(QApplication::focusWidget(), Find("Nbw"));
  }

  void separators_are_read_at_start() {
    QLocale::setDefault(kCommaLocale);
    // The window that init() made before this test was built with the point locale. A second call
    // replaces it with one built after the change.
    init();
    BoxCloser boxes;
    Click("optWOL");
    // Typed as "9", "9," and "9,9": a comma with nothing after it is accepted, as the list of
    // messages below has none for it.
    Type("Neerslag", "9,9");
    QCOMPARE(DWuit()->text(), "10");
    // "1" is fine; "1." and "1.5" are each reported, as the point is no decimal separator in this
    // locale.
    Type("Neerslag", "1.5");
    QCOMPARE(boxes.texts(), QStringList({ErrorBody("\"1.\" is an invalid float"),
                                         ErrorBody("\"1.5\" is an invalid float")}));
  }

  void separators_follow_a_change_of_the_regional_settings() {
    BoxCloser boxes;
    Click("optWOL");
    Type("Neerslag", "1,5");  // the comma is the thousands separator here
    // One report for "1," and one for "1,5".
    QCOMPARE(boxes.shown.size(), 2);
    QLocale::setDefault(kCommaLocale);
    // Changing the default locale alone sends no event, so the test sends what a change in the
    // system settings would. sendEvent returns after delivery, so an event on the stack will do.
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &change);
    boxes.shown.clear();
    Type("Neerslag", "1,5");
    QCOMPARE(boxes.texts(), QStringList{});
    // 1.5 minutes is below the step near 10 minutes, so it costs nothing.
    QCOMPARE(DWuit()->text(), "10");
  }

  void later_activations_neither_recentre_nor_reset_the_variant() {
    BoxCloser boxes;
    Click("optWOL");
    // Any place other than the centred (34, 224) will do: a second centring would then show.
    form_->move(10, 20);
    Type("Neerslag", "a");  // the error report opens and closes
    // Closing the report activates the window again, which is the later activation under test.
    QTRY_VERIFY(form_->isActiveWindow());
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(form_->pos(), QPoint(10, 20));
    QCOMPARE(form_->ScoreState().variant, scoring::TScoreVariant::svWOL);
    QCOMPARE(Descriptions(), kWolDescriptions);
  }

  void closing_the_window_runs_no_pass() {
    BoxCloser boxes;
    QTest::keyClicks(Find("Nbw"), "9");
    QTRY_COMPARE(QApplication::focusWidget(), Find("Nbw"));
    form_->close();
    // Gives events left over from the close time to run, so that a late pass would still add its
    // message.
    QTest::qWait(50);
    // Just the message for the typed 9. Leaving Nbw in the usual way would have added a second.
    QCOMPARE(boxes.texts(), QStringList({kOutOfRange}));
  }

  void fields_are_named_by_their_current_description() {
    QCOMPARE(FieldAccessibleNames(), kNmbDescriptions);
    // A switch changes what the fields mean, so the names a screen reader gets must change along
    // with the labels.
    Click("optWOL");
    QCOMPARE(FieldAccessibleNames(), kWolDescriptions);
  }

  void result_field_is_named_dagwaarde_and_its_value_is_the_result() {
    QAccessibleInterface* result = Accessible(DWuit());
    QCOMPARE(result->text(QAccessible::Name), "Dagwaarde");
    Type("Wind", "4");
    // The interface fetched before the typing reads the current text, so it need not be fetched
    // again.
    QCOMPARE(result->text(QAccessible::Value), "8");
  }

  void window_selectors_and_buttons_are_named_by_their_captions() {
    QCOMPARE(Accessible(form_.get())->role(), QAccessible::Window);
    QCOMPARE(Accessible(form_.get())->text(QAccessible::Name), "Dagwaarde, Nimbusgilde");
    const QList<QPair<QString, QString>> captions{{"optNMB", "NMB versie"},
                                                  {"optWOL", "Weer Online versie"},
                                                  {"optZon", "Zonneschijn versie"},
                                                  {"cmdStop", "Stop"},
                                                  {"Clear", "Invoer wissen"}};
    for (const auto& [name, caption] : captions) {
      QCOMPARE(Accessible(Find<QWidget>(name))->text(QAccessible::Name), caption);
    }
  }

  void message_boxes_expose_their_text() {
    BoxCloser boxes;
    QTest::keyClicks(Find("Nbw"), "9");
    // Waits for the window to be active after the box, so that the click on the selector takes the
    // focus from Nbw and brings the second message.
    QTRY_VERIFY(form_->isActiveWindow());
    Click("optZon");
    Type("Wind", "a");
    QCOMPARE(boxes.shown.size(), 3);  // out of range on typing and on leaving Nbw; the error
    QVERIFY(boxes.shown[0].accessibleNames.contains(kOutOfRange));
    // Index 2 is the error report; index 1 is the repeated range message from leaving Nbw.
    QVERIFY(boxes.shown[2].accessibleNames.contains(ErrorBody("\"a\" is an invalid float")));
  }

  void result_field_takes_no_typing() {
    // The click leaves Nbw, which runs a pass and fills in 10. It also selects the text, so a 5
    // that got through would replace it.
    Click("DWuit");
    QTest::keyClicks(DWuit(), "5");
    QCOMPARE(DWuit()->text(), "10");
  }

  void letters_with_alt_super_or_ctrl_type_nothing_data() {
    QTest::addColumn<QString>("selector");
    QTest::addColumn<int>("modifiers");
    // The empty selector stands for NMB, where a letter is wiped with a message. In Weer Online it
    // stays and brings an error report, so a letter that got through would show differently in the
    // two.
    for (const char* selector : {"", "optWOL"}) {
      QTest::addRow("alt_%s", selector) << selector << int(Qt::AltModifier);
      QTest::addRow("super_%s", selector) << selector << int(Qt::MetaModifier);
      QTest::addRow("ctrl_alt_%s", selector) << selector << int(Qt::ControlModifier | Qt::AltModifier);
    }
  }

  void letters_with_alt_super_or_ctrl_type_nothing() {
    QFETCH(QString, selector);
    QFETCH(int, modifiers);
    BoxCloser boxes;
    if (!selector.isEmpty()) Click(selector);
    Type("Wind", "5");
    // Taken from the window instead of written out, as the same check runs in both variants.
    const QString result = DWuit()->text();
    QTest::keyClick(Find("Wind"), Qt::Key_S, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(Find("Wind")->text(), "5");
    QCOMPARE(DWuit()->text(), result);
    QCOMPARE(boxes.texts(), QStringList());
  }

  void editing_shortcuts_keep_working_and_recalculate() {
    BoxCloser boxes;
    Type("Wind", "4");
    QCOMPARE(DWuit()->text(), "8");
    QLineEdit* wind = Find("Wind");
    QTest::keyClick(wind, Qt::Key_A, Qt::ControlModifier);
    // Puts the 4 on the clipboard for the paste further on.
    QTest::keyClick(wind, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClicks(wind, "7");
    const QString afterSeven = DWuit()->text();
    // If 7 scored 8 as well, the checks after the paste and the undo could not tell whether a new
    // pass had run.
    QVERIFY(afterSeven != "8");
    QTest::keyClick(wind, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(wind, Qt::Key_V, Qt::ControlModifier);  // the pasted 4 recalculates
    QCOMPARE(wind->text(), "4");
    QCOMPARE(DWuit()->text(), "8");
    QTest::keyClick(wind, Qt::Key_Z, Qt::ControlModifier);  // undone: 7 again
    QCOMPARE(wind->text(), "7");
    QCOMPARE(DWuit()->text(), afterSeven);
    QTest::keyClick(wind, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(wind, Qt::Key_X, Qt::ControlModifier);
    // Cutting leaves the field empty without a message, just as wiping it does.
    QCOMPARE(wind->text(), "");
    QCOMPARE(boxes.texts(), QStringList());
  }

  // A length limit counts UTF-16 units: an emoji is two.
  void a_paste_never_leaves_half_a_character_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    // Three units in a field of two: cutting after the second would leave the 5 with half an
    // emoji, so the 5 alone must remain.
    QTest::newRow("digit_and_emoji_in_two") << "Wind" << "5" + smile << "5";
    // The field holds one unit, which is half the emoji, so nothing may be kept.
    QTest::newRow("emoji_in_one") << "Nbw" << smile << "";
    QTest::newRow("emoji_fits_whole") << "Wind" << smile << smile;
  }

  void a_paste_never_leaves_half_a_character() {
    QFETCH(QString, field);
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    BoxCloser boxes;
    Click("optWOL");
    QLineEdit* edit = Find(field);
    edit->setFocus();
    // Emptied first, so that the whole length is free for the paste.
    edit->clear();
    QApplication::clipboard()->setText(pasted);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), kept);
    for (QChar unit : edit->text()) {
      if (unit.isHighSurrogate()) QVERIFY(edit->text().size() % 2 == 0);
    }
  }

  // WCAG's contrast ratio of two colours: 1 to 21; 4.5 reads as text.
  static double Contrast(const QColor& a, const QColor& b) {
    const auto luminance = [](const QColor& colour) {
      // Turns a channel from 0 to 1 into linear light, as the sum below weighs light and not
      // stored values.
      const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
      };
      return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
             0.0722 * channel(colour.blueF());
    };
    const double la = luminance(a) + 0.05;
    const double lb = luminance(b) + 0.05;
    // The lighter colour goes on top, so the order of the arguments does not matter. White on
    // black gives 1.05 / 0.05 = 21.
    return la > lb ? la / lb : lb / la;
  }

  void every_label_and_selector_reads_on_a_light_and_a_dark_theme_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
  }

  void every_label_and_selector_reads_on_a_light_and_a_dark_theme() {
    QFETCH(bool, dark);
    const QPalette before = QApplication::palette();
    // The palette is set before the window is built below; the one from init() was made under the
    // old palette.
    if (dark) {
      QPalette palette;
      for (const auto role : {QPalette::Window, QPalette::Button, QPalette::Base}) {
        palette.setColor(role, QColor(0x30, 0x30, 0x30));
      }
      for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        palette.setColor(role, QColor(0xee, 0xee, 0xee));
        // Must follow the line above, which sets the colour for all groups. This grey on the dark
        // background reaches just about 3.3, so a selector that took its disabled text from the
        // theme would fail.
        palette.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
      }
      QApplication::setPalette(palette);
    }
    form_ = std::make_unique<TForm1>();
    form_->show();
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    for (const char* name : {"Bewolking", "Windsnelheid", "Neerslagduur", "Mistduur", "Dagwaarde"}) {
      const QPalette palette = Find<QLabel>(name)->palette();
      // The labels have a light background of their own, so their text must be black even when the
      // theme's text is light.
      QCOMPARE(palette.color(QPalette::WindowText), QColor(Qt::black));
      QVERIFY2(Contrast(palette.color(QPalette::WindowText), palette.color(QPalette::Window)) >= 4.5,
               name);
    }
    for (const char* name : {"optNMB", "optWOL", "optZon"}) {
      const auto* selector = Find<QRadioButton>(name);
      const QPalette palette = selector->palette();
      // The checked selector is disabled and drawn with the disabled colours, so its contrast must
      // be taken from that group.
      const QPalette::ColorGroup group = selector->isEnabled() ? QPalette::Active : QPalette::Disabled;
      QVERIFY2(Contrast(palette.color(group, QPalette::WindowText),
                        palette.color(group, selector->backgroundRole())) >= 4.5,
               name);
    }
    // The palette belongs to the application and not to the window, so later tests would otherwise
    // run on the dark one.
    QApplication::setPalette(before);
  }

  void the_fields_context_menu_is_dutch() {
    // The caller owns this menu, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(Find("Wind")->createStandardContextMenu());
    QStringList texts;
    // The mnemonic mark can stand inside a word, where it would keep the search below from
    // matching.
    for (const QAction* action : menu->actions()) texts << action->text().remove(u'&');
    QVERIFY2(texts.join(u' ').contains(u"Plakken"), qPrintable(texts.join(u' ')));
  }
};

int main(int argc, char* argv[]) {
  // Must be set before QApplication is made, which picks its platform then. A value already in the
  // environment wins, so the tests can also run on a real screen.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  // Loads the translations before a window exists; the Dutch context menu depends on it.
  InstallQtTranslations(application);
  // Fixes the separators before the first window reads them, whatever the settings of the machine.
  QLocale::setDefault(kPointLocale);
  MainWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "main_window_test.moc"
