// Tendebildfrm: designed for 1152 x 815; an 808 x 580 window in the screen centre on a work area
// wider than 800 pixels, maximised otherwise. Its controls lie within the top left 808 x 580, so
// both forms show them whole. Closes itself after 2000 ms.
#include "app/endebild.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "app/pictures.h"
#include "platform/cp1252_literal.h"
#include "platform/ui/colors.h"
#include "platform/ui/screen.h"

namespace kolva {

// Latch for WideScreen: FormCreate measures the work area for the first form and later forms reuse
// that result.
bool ScreenChecked = false;
bool WideScreen = false;

Tendebildfrm::Tendebildfrm() : ui::Form("Tendebildfrm") {
  SetBorderIcons(ui::kNoBorderIcons);
  // Full design size. It stands only on a narrow work area; FormCreate replaces it with 808 x 580
  // on a wide one.
  SetClientSize(1152, 815);
  SetFont("Arial", 13);

  // Created without text: EndProgram fills it from the catalogue before showing the form. With
  // automatic sizing off, the text wraps and centres within this fixed rectangle.
  Label1 = new ui::Label(this, "Label1", QRect(20, 24, 768, 44));
  Label1->SetAutoSize(false);
  Label1->SetWordWrap(true);
  Label1->SetAlignment(ui::HAlign::kCenter);
  Label1->SetFont("Arial", 27);
  Label1->SetFontColor(ui::color::kYellow);
  Label1->SetColor(ui::color::kNavy);

  Label2 = new ui::Label(this, "Label2", QRect(40, 96, 360, 30));
  Label2->SetText("TARVIK-Software");
  Label2->SetFont("Arial", 21);
  Label2->SetBold(true);
  Label2->SetFontColor(ui::color::kYellow);
  Label2->SetColor(ui::color::kNavy);

  Label3 = new ui::Label(this, "Label3", QRect(40, 132, 370, 100));
  Label3->SetAutoSize(false);
  Label3->SetWordWrap(true);
  Label3->SetText(
      "Am Kanalufer 12, 31999 Musterstadt\n"
      "Telefon 01234 56789-0   Fax 01234 56789-9\n"
      "E-Mail: service@tarvik-software.example\n"
      "Internet: www.tarvik-software.example"_cp);
  Label3->SetFont("Arial", 15);
  Label3->SetFontColor(ui::color::kYellow);
  Label3->SetColor(ui::color::kNavy);

  Image1 = new ui::Picture(this, "Image1", QRect(40, 260, 64, 64));
  Image1->SetImage(MakerLogo(64));
  Image1->SetHint("TARVIK Software");

  Image2 = new ui::Picture(this, "Image2", QRect(430, 96, 340, 240));
  Image2->SetImage(ClubPicture(340, 240));
  Image2->SetStretch(true);
  Image2->SetProportional(true);

  Image3 = new ui::Picture(this, "Image3", QRect(130, 250, 200, 120));
  Image3->SetImage(MembersEmblem(200, 120));

  Label7 = new ui::Label(this, "Label7", QRect(40, 470, 700, 30));
  Label7->SetText("Software für Vereine – seit 1994 aus Musterstadt"_cp);
  Label7->SetFont("Arial", 17);
  Label7->SetBold(true);
  Label7->SetFontColor(ui::color::kWhite);
  Label7->SetColor(ui::color::kNavy);

  Label9 = new ui::Label(this, "Label9", QRect(40, 510, 400, 30));
  Label9->SetText("TARVIK-Software");
  Label9->SetFont("Arial", 17);
  Label9->SetBold(true);
  Label9->SetFontColor(ui::color::kWhite);
  Label9->SetColor(ui::color::kNavy);

  Timer1 = new ui::Timer(this, "Timer1", 2000, true);
  Timer1->OnTimer([this] { Timer1Timer(); });

  // Must stay after SetClientSize above, because the size chosen in FormCreate has to win.
  FormCreate();
}

// Starts from the maximised state and takes it back only for a wide work area. The comparison is
// strict: a width of 800 stays maximised, while 801 gives the centred 808 x 580 window.
void Tendebildfrm::FormCreate() {
  SetWindowState(ui::WindowState::kMaximized);
  if (!ScreenChecked) {
    WideScreen = ui::WorkArea().width() > 800;
    ScreenChecked = true;
  }
  if (WideScreen) {
    SetClientSize(808, 580);
    SetWindowState(ui::WindowState::kNormal);
    SetPosition(ui::FormPosition::kScreenCenter);
  }
}

// Closing ends the ShowModal call in EndProgram, which then goes on to end the process. Without
// this the closing screen would stay until the user closed it.
void Tendebildfrm::Timer1Timer() {
  Close();
}

}  // namespace kolva
