#pragma once
// The moving test picture the host plays under the overlay: colour bars that
// scroll with time and a bouncing white box, painted straight into a BGRA8
// target (opaque).
#include <cstdint>

void PaintTestPicture(uint8_t* bgra, int width, int height, double seconds);
