#pragma once

// What the application does about the operations it started: it stays alive
// while any of them runs, holds off suspend and logout meanwhile, keeps a
// window closed in the middle of the work out of sight until the work ends
// (then closes it, and the program ends with it), and tells the desktop how
// an install, update or image upgrade ended when nobody looks at the window
// (a licence question brings the window back instead). Updates a daemon
// announces while no window is shown are told too, when the user's daemon
// settings ask for update notifications. Main thread only.

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <string>

#include "app/running_work.hpp"
#include "app/session_inhibitor.hpp"
#include "base/alive.hpp"
#include "base/gobject_ptr.hpp"
#include "core/domain.hpp"
#include "core/ports.hpp"

namespace store::app {

class WorkSession {
public:
    explicit WorkSession(GtkApplication* app);
    WorkSession(const WorkSession&) = delete;
    WorkSession& operator=(const WorkSession&) = delete;

    // The window people look at; closing it while work runs hides it.
    void watch(GtkWindow* window);
    // Where the update-notification setting is read.
    void setController(std::shared_ptr<FrontendController> controller) { controller_ = std::move(controller); }

    void started(const OperationView& view);
    // name is what the package is called, updateCount how many updates an
    // update of everything covered (each 0 or empty when not known).
    void ended(const OperationView& view, const std::string& name, int updateCount);
    void updatesAnnounced(std::uint32_t count);

private:
    bool closeRequested();
    // The application quits with work running: what is held is let go
    // while the session manager can still be told.
    void letGo();
    bool shown() const;
    bool looking() const;
    void followReason();
    void tell(const OperationView& view, const std::string& name, int updateCount);

    GtkApplication* app_;
    std::shared_ptr<FrontendController> controller_;
    GObjectPtr<GtkWindow> window_;
    RunningWork work_;
    bool held_ = false;
    SessionInhibitor inhibitor_;
    Alive alive_;
};

}  // namespace store::app
