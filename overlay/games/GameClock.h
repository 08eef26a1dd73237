// The one clock of the game painters: milliseconds since the Unix epoch on the
// system clock (the packed game state carries its times on that scale). Tests
// set a fixed moment to paint a screen at any point of its animation.
#pragma once

double GameNowMs();

// Fixes GameNowMs at ms; a negative value returns to the system clock.
void SetGameNowMs(double ms);
