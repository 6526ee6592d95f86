// The loaded cassette as one object: what is loaded (the state), the loader that loads and
// saves it, and the transport that plays it. The windows reach it through the view interfaces
// of SessionViews.h; the session never includes a window.
#pragma once

#include "session/CassetteLoading.h"
#include "session/IndexEditor.h"
#include "session/SessionViews.h"
#include "session/Transport.h"

namespace reelhouse {

class CassetteSession {
public:
    explicit CassetteSession(const SessionViews& views);
    ~CassetteSession();
    CassetteSession(const CassetteSession&) = delete;
    CassetteSession& operator=(const CassetteSession&) = delete;

    LoadedState& state() { return state_; }
    const LoadedState& state() const { return state_; }
    PlaybackGraph& graph() { return state_.graph; }
    CassetteLoader& loader() { return loader_; }
    Transport& transport() { return transport_; }
    IndexEditor& indexEditor() { return indexEditor_; }

private:
    LoadedState state_;
    CassetteLoader loader_;
    Transport transport_;
    IndexEditor indexEditor_;
};

} // namespace reelhouse
