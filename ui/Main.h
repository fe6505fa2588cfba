// The window unit: `TForm1`, the program's one window, with its fifteen
// controls and their handlers. The scoring rules live in the core; the
// window forwards every edit to `BerekenClick` and provides the panel it
// works through.
#pragma once

#include <QWidget>

#include <array>
#include <string>
#include <string_view>

#include "field_checks.h"
#include "recalculation.h"
#include "variant.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class TForm1 final : public QWidget, public scoring::TScorePanel {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);

  // TScorePanel: F1 `Nbw`, F2 `Wind`, F3 `Neerslag`, F4 `Mist`; the result
  // is `DWuit`.
  [[nodiscard]] std::string FieldText(scoring::Slot slot) const override;
  void SetFieldText(scoring::Slot slot, std::string_view text) override;
  void SetResultText(std::string_view text) override;
  void ShowInfo(std::string_view text) override;

  [[nodiscard]] const scoring::TScoreState& ScoreState() const { return state_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormActivate();
  void BerekenClick();
  void optNMBClick() { SelectVariant(scoring::TScoreVariant::svNMB); }
  void optWOLClick() { SelectVariant(scoring::TScoreVariant::svWOL); }
  void optZonClick() { SelectVariant(scoring::TScoreVariant::svZon); }
  void ClearClick();
  [[noreturn]] void cmdStopClick();

  void SelectVariant(scoring::TScoreVariant variant);
  void ShowSelectorLook();
  void ShowDescriptions();
  void ReportError(const std::string& message);
  void ReturnFromBox();
  void MoveFocusAlongTabOrder(bool forward);
  void ReadNumberFormat();

  QRadioButton* optNMB;
  QRadioButton* optWOL;
  QRadioButton* optZon;
  QLineEdit* Nbw;
  QLineEdit* Wind;
  QLineEdit* Neerslag;
  QLineEdit* Mist;
  QLabel* Windsnelheid;
  QLabel* Neerslagduur;
  QLabel* Mistduur;
  QLineEdit* DWuit;
  QLabel* Dagwaarde;
  QLabel* Bewolking;
  QPushButton* cmdStop;
  QPushButton* Clear;

  std::array<QLineEdit*, scoring::kSlots.size()> fields_;
  std::array<QLabel*, scoring::kSlots.size()> descriptions_;
  std::array<QRadioButton*, 3> selectors_;  // indexed by TScoreVariant

  scoring::TScoreState state_;
  scoring::NumberFormat numberFormat_;
  bool activated_ = false;
  bool reportingError_ = false;
  QLineEdit* selectAllOnRelease_ = nullptr;
};
