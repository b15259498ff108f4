// A program on the window layer: with BENCH_SETUP_WINDOW a window of the setup's kind (labels, an
// edit, buttons, a picture), else an empty window like the baseline's dialog. Run with a script
// that closes it and the transcript on standard output.
#include <QImage>
#include <memory>

#include "platform/cp1252_literal.h"
#include "platform/ui/application.h"
#include "platform/ui/colors.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace {

using namespace kolva::ui;
using kolva::operator""_cp;

class Tbenchfrm : public Form {
 public:
  Tbenchfrm() : Form("Tbenchfrm") {
#ifdef BENCH_SETUP_WINDOW
    SetClientSize(556, 380);
    SetPosition(FormPosition::kScreenCenter);
    SetCaption("Installationsprogramm für KOLVA"_cp);
    auto* label2 = new Label(this, "Label2", QRect(24, 24, 500, 40));
    label2->SetWordWrap(true);
    label2->SetText("Bitte geben Sie das Festplattenlaufwerk an"_cp);
    auto* edit1 = new Edit(this, "Edit1", QRect(24, 80, 30, 24));
    edit1->SetUpperCase(true);
    edit1->SetText("C");
    new Button(this, "k_ok", ButtonKind::kOk, QRect(24, 320, 113, 33));
    new Button(this, "k_esc", ButtonKind::kCancel, QRect(160, 320, 113, 33));
    auto* label5 = new Label(this, "Label5", QRect(24, 120, 500, 20));
    label5->SetFontColor(color::kNavy);
    label5->SetBold(true);
    auto* image1 = new Picture(this, "Image1", QRect(400, 80, 120, 120));
    QImage image(120, 120, QImage::Format_RGB32);
    image.fill(color::kNavy);
    image1->SetImage(image);
#endif
  }
};

}  // namespace

int main(int argc, char** argv) {
  StartApplication(argc, argv);
  auto form = std::make_unique<Tbenchfrm>();
  RunApplication(*form);
}
