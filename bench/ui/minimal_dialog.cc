// The baseline: a minimal Qt program that shows one empty dialog (with MINIMAL_EDIT: a dialog with
// one edit field), says so on standard output and quits.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTimer>
#include <cstdio>

namespace {

class Dialog : public QDialog {
 protected:
  void showEvent(QShowEvent* event) override {
    QDialog::showEvent(event);
    std::fputs("{\"event\":\"window\"}\n", stdout);
    std::fflush(stdout);
    QTimer::singleShot(0, qApp, &QApplication::quit);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  Dialog dialog;
#ifdef MINIMAL_EDIT
  auto* edit = new QLineEdit(&dialog);
  edit->setText("C");
#endif
  dialog.show();
  return QApplication::exec();
}
