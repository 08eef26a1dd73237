#pragma once
// Reading the local wall server's /api/display reply into a frame.
#include <string>
#include <vector>

#include "plugin/frame/OverlayFrame.h"

// A fresh frame from the reply body: every key read with the JSON readers,
// every member not in the reply keeps its default, every text and list cut to
// what its card can show (FrameLimits).
OverlayFrame FrameFromDisplayReply(const std::string& body);

// Packed lines: LF-separated, one trailing CR dropped, empty lines skipped,
// TAB-separated fields, no quoting.
// feedPacked: id, kind, name, text, photo, reactions, color, hot ("1").
// Lines with an empty id are dropped; only the last FrameLimits::kFeedLines
// lines stay.
std::vector<ChatMsg> ParseFeedPacked(const std::string& packed);
// voteBars: id, label, votes, "r,g,b". Lines with an empty label are dropped;
// reading stops after FrameLimits::kVoteBars options.
std::vector<VoteBar> ParseVoteBars(const std::string& packed);

// Cuts one packed line into exactly n fields (missing ones empty, anything
// after the n-th field ignored).
std::vector<std::string> SplitPackedFields(const std::string& line, size_t n);
