#include "session/CassetteSession.h"

namespace reelhouse {

CassetteSession::CassetteSession(const SessionViews& views)
    : loader_(state_, views), transport_(state_, views, loader_) {
    // Loading sets BEGINNING and END and shows the start-up position through the transport.
    loader_.attachTransport(&transport_);
}

CassetteSession::~CassetteSession() {
    loader_.attachTransport(nullptr);
    // The graph may draw into a window that goes away right after the session.
    state_.graph.ReleasePlaybackGraph();
}

} // namespace reelhouse
