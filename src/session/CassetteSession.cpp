#include "session/CassetteSession.h"

namespace reelhouse {

CassetteSession::CassetteSession(const SessionViews& views)
    : loader_(state_, views), transport_(state_, views, loader_),
      indexEditor_(state_, views, loader_, transport_) {
    // Loading sets BEGINNING and END and shows the start-up position through the transport,
    // and drops an edit in progress when the index is cleared.
    loader_.attachTransport(&transport_);
    loader_.attachIndexEditor(&indexEditor_);
}

CassetteSession::~CassetteSession() {
    loader_.attachTransport(nullptr);
    loader_.attachIndexEditor(nullptr);
    // The graph may draw into a window that goes away right after the session.
    state_.graph.ReleasePlaybackGraph();
}

} // namespace reelhouse
