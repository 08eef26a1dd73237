// The card steps the composer runs inside DrawAll, in the order it runs
// them. The cards (join card, Wi-Fi banner, chat feed, featured message,
// vote card, stat cards) define these; until they do, do-nothing defaults
// keep the build linking (overlay/fallback/).
//
// Repaint steps repaint their card when its key changed (storing the key
// only after a successful upload) and skip repainting while frame.dragging
// is set (the old texture is stretched over the moving box); Draw*Group
// steps record the card group's quads at their place in the draw order.
// All run on the painter thread.
#pragma once

#include "overlay/Composer.h"
#include "overlay/GpuTex.h"
#include "overlay/OverlayImpl.h"

struct OverlayFrame;

// Whether the chat card shows this frame (editing, a non-empty feed, or a
// featured message leaving the screen that is not in the feed). Called
// before any repaint; the composer empties chatHot when it returns false.
bool ChatVisible(OverlayMetal::Impl& impl, const OverlayFrame& frame, const ComposerPass& pass);
// Feed card repaint (first repaint of the frame).
void PaintChat(OverlayMetal::Impl& impl, const OverlayFrame& frame, const ComposerPass& pass);
// Feed card group: card, photos, top layer, fire burst (when chatVisible).
void DrawChatGroup(OverlayMetal::Impl& impl, const OverlayFrame& frame, const ComposerPass& pass);

// QR prompt slides: current slide, its lines and fade (every call).
void TickQrCopy(OverlayMetal::Impl& impl, const OverlayFrame& frame);
// Join card key and repaint (not while dragging; only with showQr and a
// join address); leaves the banner area in impl.wifiBox.
void PaintJoinCard(OverlayMetal::Impl& impl, const OverlayFrame& frame, const ComposerPass& pass);
// Wi-Fi banner repaint.
void PaintWifiBanner(OverlayMetal::Impl& impl, const OverlayFrame& frame, const ComposerPass& pass);
// Whether the join card shows its caption (and so the banner).
bool JoinCaptionShown(const OverlayFrame& frame);
// The join card shows: the QR card is on and there is a join address to
// offer, or a notice to show in its place.
bool JoinCardShown(const OverlayFrame& frame);

// Vote step, with the composer's dt (in the effect stage).
void VoteStep(OverlayMetal::Impl& impl, const OverlayFrame& frame, const ComposerPass& pass);
// Vote card repaint and spark layer (when voteShown).
void PaintVoteCard(OverlayMetal::Impl& impl, const OverlayFrame& frame, const ComposerPass& pass);
// Vote group: card in pass.votePart, sparks over the output.
void DrawVoteGroup(OverlayMetal::Impl& impl, const OverlayFrame& frame, const ComposerPass& pass);

// Featured card repaint (after the featured box split).
void PaintHeroCard(OverlayMetal::Impl& impl, const OverlayFrame& frame, const ComposerPass& pass);
// Featured group: card, photos, top layer, timer bar, fire burst.
void DrawHeroGroup(OverlayMetal::Impl& impl, const OverlayFrame& frame, const ComposerPass& pass);

// Paints the reactions (reactions = true) or tippers card into a w x h
// canvas and uploads it into slot; true when the upload succeeded.
bool PaintStatCard(OverlayMetal::Impl& impl, const OverlayFrame& frame, int w, int h, bool reactions,
                   GpuTex& slot);
