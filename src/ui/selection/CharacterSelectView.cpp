#include "ui/selection/CharacterSelectView.h"

#include "ui/selection/prep/MatchPrepState.h"
#include "ui/selection/prep/PrepMessages.h"

namespace kestrel::ui {

void CharacterSelectView::OnMessage(BaseView* /*sender*/, const ViewArgs& args) {
  switch (PrepKind(args)) {
    case 100:
      if (!source_) {
        source_ = ExactPayload<IMatchSelectionData>(args, 1);
        icons_ = ExactPayload<CharacterIconSource>(args, 2);
      }
      state_ = ExactPayload<MatchPrepState>(args, 3);
      shown_ = true;
      break;
    case 101: shown_ = false; break;
    default: break;
  }
}

}  // namespace kestrel::ui
