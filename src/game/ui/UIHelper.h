// The coin/cash and energy widgets several screens share, the number roll, the energy icon's
// flight and particle models shown in UI graphs. Static; routines run on UIManager.
#pragma once

#include <functional>
#include <string>

#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "uikit/GComponent.h"
#include "uikit/GText.h"

class UIHelper {
public:
    // Energy widget (GUI_FrequencyCom): count, refill timer or "Max"; a click opens the energy
    // screen unless the prop offer shows.
    static void SetFrquencyCom(uikit::GComponent* widget);
    // Flies an energy icon from the widget's icon onto target, then calls endCall.
    static void FlyFrquency(uikit::GComponent* widget, uikit::GObject* target, std::function<void()> endCall, bool fade);
    // Coin/cash widget (GUI_GoldCom). mode 0: cash, 1: coins, -1: by the player type.
    static void SetCoinCom(uikit::GComponent* widget, int32_t mode);
    // Rolls a number text from its current value to target over 0.2 s of real time.
    static engine::RoutineHandle RollNumber(uikit::GTextField* field, double target, const std::string& format);
    static engine::Routine RollNumberRoutine(engine::Handle<uikit::GObject> field, double target, std::string format);
    // Shows a particle model inside the component's first child (a graph).
    static engine::GameObject* LoadModel_Effect(uikit::GComponent* com, const std::string& modelName, engine::Vec3 offset,
                                                float depth);
    // The cash format of the current language for a balance of cents.
    static std::string CashFormat(int32_t cents);
    // The Russian form, chosen by the balance × 75 (the rouble amount in kopecks).
    static std::string RussianCashFormat(int64_t product);
    // Makes a particle model from its name; empty: the model of that name in the effects pack.
    static inline std::function<engine::GameObject*(const std::string& modelName)> ModelLoader;

private:
    static engine::Routine FlyRoutine(engine::Handle<uikit::GComponent> widget, engine::Handle<uikit::GObject> target,
                                      std::function<void()> endCall, bool fade);
};
