// A fresh world with the UI root and a small package for toolkit tests.
#pragma once

#include <memory>

#include "engine/World.h"
#include "uikit/GRoot.h"
#include "uikit/UIObjectFactory.h"
#include "uikit/UIPackage.h"

// The tests calculate with these sizes, so changing one means changing their expectations too.
// Panel's controller starts on page a, and a gear without an entry for the current page falls back
// to the value designed here: mover returns to 0,0 and 10 × 10. Lst divides 300 × 300 into nine
// cells of 100 × 100, smaller than the buttons it holds.
inline const char* kTestPackage = R"(<package id="tst00001" name="Test">
  <image id="i1" name="Dot" size="40,40" shape="ellipse" color="#ff0000"/>
  <component id="b1" name="Btn" size="200,100" kind="button">
    <button mode="common"/>
    <controller name="button" pages="up,down"/>
    <graph name="bg" xy="0,0" size="200,100" shape="rect" fill="#00ff00"/>
    <text name="title" xy="0,0" size="200,100" text="Go"/>
  </component>
  <component id="c1" name="Panel" size="400,300">
    <controller name="c1" pages="a,b,c"/>
    <graph name="box" xy="10,20" size="50,50">
      <gear type="display" controller="c1" pages="a,c"/>
    </graph>
    <graph name="mover" xy="0,0" size="10,10">
      <gear type="xy" controller="c1"><on page="b" value="100,50"/></gear>
      <gear type="size" controller="c1"><on page="c" value="30,40"/></gear>
    </graph>
    <text name="label" xy="0,0" size="100,40" text="plain">
      <gear type="text" controller="c1"><on page="b" value="page b"/></gear>
    </text>
    <graph name="right" xy="350,0" size="50,50"><relation sides="right-right"/></graph>
    <graph name="stretch" xy="0,250" size="400,50"><relation sides="width-width,bottom-bottom"/></graph>
    <graph name="mid" xy="175,125" size="50,50"><relation sides="center-center,middle-middle"/></graph>
    <component name="ok" src="Btn" xy="100,200"/>
    <transition name="Open">
      <item time="0" target="box" type="xy" tween="1" ease="Linear" from="0,0" to="100,0" label="Start"/>
      <item time="0.5" target="box" type="alpha" value="0.5" label="Half"/>
      <item time="1" target="box" type="visible" value="false"/>
    </transition>
  </component>
  <component id="l1" name="Lst" size="300,300">
    <list name="items" xy="0,0" size="300,300" layout="flow_h" columnCount="3" lineCount="3" item="Btn" autoResizeItem="true"/>
  </component>
</package>)";

// Packages and registered classes are static and outlive a test, so they are cleared on the way in
// and again on the way out. The world is declared before root because members are initialised in
// that order, and it therefore exists when Instance() is called.
struct UiFixture {
    engine::World world;
    uikit::GRoot& root;
    UiFixture() : root(uikit::GRoot::Instance())
    {
        uikit::UIPackage::RemoveAllPackages();
        uikit::UIObjectFactory::Clear();
        uikit::UIPackage::AddPackageFromText(kTestPackage, "test.xml");
        // At this size one window pixel is one design unit, so tests can use the same numbers for
        // touches and positions. The step after it lets the root take up the size.
        world.input().screenSize = {1080, 1920};
        world.Step();
    }
    ~UiFixture()
    {
        uikit::UIPackage::RemoveAllPackages();
        uikit::UIObjectFactory::Clear();
    }
    // The cast is unchecked: T must match the class the item is created as, such as GButton for
    // "Btn". The root owns the object, so the reference is valid only until the object is
    // disposed.
    template <class T = uikit::GComponent>
    T& Add(const std::string& item)
    {
        auto obj = uikit::UIPackage::CreateObject("Test", item);
        return static_cast<T&>(root.AddChild(std::move(obj)));
    }
    // Only queues the touch; it takes effect at the next world step. The tests pass 0 to press, 1
    // to move and 2 to lift.
    void Touch(int phase, engine::Vec2 p) { world.input().Push({1, static_cast<engine::TouchPhase>(phase), p}); }
};
