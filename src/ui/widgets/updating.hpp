#pragma once

// Tells a widget's change handler that the change comes from code (showing a
// value loaded from a daemon, putting a switch back after a failed save), not
// from the person, so it is not written back:
//
//   void Dialog::show(const DaemonSettings& settings) {
//       auto quiet = updating_.hold();
//       adw_switch_row_set_active(autoRow_, settings.Updates.Auto);
//   }
//   // in the row's "notify::active" handler:
//   if (updating_) return;
//
// Holds may nest; the flag drops when the last one ends. Main thread only.

namespace store::ui {

class Updating {
public:
    class Hold {
    public:
        explicit Hold(Updating& owner) : owner_(owner) { ++owner_.holds_; }
        ~Hold() { --owner_.holds_; }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        Updating& owner_;
    };

    [[nodiscard]] Hold hold() { return Hold(*this); }
    explicit operator bool() const { return holds_ > 0; }

private:
    int holds_ = 0;
};

}  // namespace store::ui
