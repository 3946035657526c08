// The loading screen, opened by the start-up object: it loads the asset packs, registers their
// UI packages, syncs the server clock (a failure asks to retry through the confirm dialog),
// registers a new account or logs the returning one in, then starts the task lines and the
// music and opens the main menu. While the server answers, what the main menu's first frame
// would make (its pictures decoded, its texts rasterised) is made a piece a frame, so that
// frame does not stall on them. The progress bar steps through 0, 10, 20, 70 and 100. A view
// of UIManager (created once, kept for the run); its routine runs on the UI manager. Main
// thread only.
#pragma once

#include <memory>

#include "engine/Routine.h"
#include "game/ui/BaseUIView.h"

class LoadingUI_UIView : public BaseUIView {
public:
    static const ViewInfo& Info();
    void OnOpen(const std::any& data) override;
    void OnShown() override;
    void OnHidden() override {}
    void OnLanguage() override;

    // The text shows percent and the bar goes there: at once for 0, else in 0.3 s.
    void SetProgress(int percent);
    int Progress() const { return progress; }
    // Stops the loading where it is and shows percent, bar included (the screen gallery).
    void Freeze(int percent);

    // What the loading has reached (read by tests and the session player).
    bool TimeSynced() const { return flags->timeSynced; }
    bool Registered() const { return flags->registered; }
    bool LoggedIn() const { return flags->loggedIn; }
    // This start registered a new account (the stored token was still the marker).
    bool RegisteredThisStart() const { return registeredThisStart; }
    // Seconds the routine spent in its own prescribed waits (the checks every 0.5 s and 0.3 s
    // and the bar's 0.3 s), counted in game time; the start-up benchmark subtracts them.
    static double PrescribedWaitSeconds() { return prescribedWait; }

private:
    engine::Routine LoadRoutine();
    engine::Routine PrepareMenu();
    // Clears the flag, asks for the server time; a failure offers the retry dialog.
    void SyncTime();

    // The server answers after the view may have been closed; they reach it through here.
    struct Flags {
        bool timeSynced = false;
        bool registered = false;
        bool loggedIn = false;
    };
    std::shared_ptr<Flags> flags = std::make_shared<Flags>();
    engine::RoutineHandle routine;
    engine::RoutineHandle menuAhead;
    int progress = -1;
    bool registeredThisStart = false;
    static inline double prescribedWait = 0;
};
