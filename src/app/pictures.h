// The setup's pictures, painted at run time so that the medium needs no image files.
#pragma once

#include <QImage>

namespace kolva {

QImage MakerLogo(int size);                     // the maker's small round logo
QImage ClubPicture(int width, int height);      // the large picture of the closing screen
QImage MembersEmblem(int width, int height);    // figures on a transparent background
QImage SetupDecoration(int width, int height);  // the setup window's picture

}  // namespace kolva
