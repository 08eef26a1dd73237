#pragma once
// The photo of a post, shown to the DJ in a window of its own (one at a time):
// a post's photo is read from the night's own folders when it is there, else
// fetched from the wall's uploads through the booth link. Any page with a
// "View photo" (a button or a row-menu item) shows it through these.
#include "booth/MacRow.h"

#include <optional>

class MacBoothLink;
class MacBoothVoice;
class QImage;

// Shows an image in the photo window (a null one: "No photo on this post.").
void MacPresentPhoto(MacBoothVoice& voice, const QImage& image);
// Shows the photo of a row (none, or a row without a photo: "No photo on this post.").
void MacShowRowPhoto(MacBoothLink& link, MacBoothVoice& voice, const std::optional<MacRow>& row);
