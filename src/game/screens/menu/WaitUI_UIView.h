// Stand-in: the wait overlay is built with the UI toolkit; until then the level flow only
// names it when it asks UIManager to open or close it.
#pragma once

class WaitUI_UIView {};
