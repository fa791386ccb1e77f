/*
 * Parses the status word with StoryStatus::fromRawValue and maps the result to a colour token; a
 * word that does not parse and a value outside the cases both end as muted.
 */
#include "views/stories/status_colors.h"

#include "core/planning/story_status.h"

using Color::Token;

Token statusColor(const QString &status)
{
    const std::optional<StoryStatus> known = StoryStatus::fromRawValue(status);
    if (!known)
        return Token::muted;
    switch (known->value()) {
    case StoryStatus::ready: return Token::stTeal;
    case StoryStatus::inProgress: return Token::stBlue;
    case StoryStatus::blocked: return Token::stRed;
    case StoryStatus::inReview: return Token::stViolet;
    case StoryStatus::done: return Token::stGreen;
    }
    return Token::muted;
}
