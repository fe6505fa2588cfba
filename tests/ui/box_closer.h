// Closes every modal message box that opens while it lives and records what
// each one said, so a test can drive the window through real message boxes.
#pragma once

#include <QAccessible>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>

struct ShownBox {
  QString title;
  QString text;
  QMessageBox::Icon icon;
  QStringList buttons;
  QString defaultButton;
  QStringList accessibleNames;  // of the box and everything in it
  Qt::TextFormat textFormat;
};

class BoxCloser {
 public:
  enum class Answer { Enter, Escape };

  explicit BoxCloser(Answer answer = Answer::Enter) : answer_(answer) {
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] { CloseActiveBox(); });
    timer_.start();
  }

  QStringList texts() const {
    QStringList result;
    for (const ShownBox& box : shown) result << box.text;
    return result;
  }

  QList<ShownBox> shown;

 private:
  static QString Caption(const QAbstractButton* button) {
    // As shown, with any mnemonic mark: a caption must have none.
    return button == nullptr ? QString() : button->text();
  }

  static void CollectAccessibleNames(QAccessibleInterface* node, QStringList& names) {
    if (node == nullptr) return;
    names << node->text(QAccessible::Name);
    for (int i = 0; i < node->childCount(); ++i) CollectAccessibleNames(node->child(i), names);
  }

  void CloseActiveBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    ShownBox record{box->windowTitle(), box->text(), box->icon(), {},
                    Caption(box->defaultButton()), {}, box->textFormat()};
    for (const QAbstractButton* button : box->buttons()) record.buttons << Caption(button);
    CollectAccessibleNames(QAccessible::queryAccessibleInterface(box), record.accessibleNames);
    shown << record;
    QTest::keyClick(box, answer_ == Answer::Enter ? Qt::Key_Return : Qt::Key_Escape);
  }

  Answer answer_;
  QTimer timer_;
};
