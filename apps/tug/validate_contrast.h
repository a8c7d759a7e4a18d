#pragma once
// The contrast rule of `tug validate`: every piece of a level that matters to the puzzle stands
// out from what is drawn behind it by at least 3 : 1 (WCAG relative luminance of the two mean
// colours), so a player can see it on any screen.
//
// Pieces that matter, all in the playing field: what can be dragged (and turned by dragging) and
// the bodies on hinges; whatever a goal detector counts in (the sprites around its area) or is
// told by (an object whose components call it); the objects these refer to by id; and the fixed
// points a joint of theirs hangs from (the sprite under the joint's world anchor). A piece's own sprite is checked,
// or its children's when it has none; the background is the topmost sprite drawn before it that
// covers its whole rectangle and is not part of the same piece.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/tug/validate.h"
#include "engine/math/vector.h"

namespace tug {

/// The least contrast a puzzle piece may have against its background.
inline constexpr double kMinimumPieceContrast = 3.0;

/// WCAG relative luminance of an sRGB colour (alpha ignored).
double RelativeLuminance(Color32 colour);
/// WCAG contrast ratio of two colours, from 1 (same) to 21 (black on white).
double ContrastRatio(Color32 a, Color32 b);

/// Adds a problem for every puzzle piece of the level document `doc` (the file `file`, relative
/// to the content folder) that stands out less than kMinimumPieceContrast.
void CheckPieceContrast(const nlohmann::json& doc, const std::string& file,
                        std::vector<ContentProblem>& out);

}  // namespace tug
