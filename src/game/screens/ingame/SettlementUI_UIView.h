// Stand-in: the SettlementUI screen is built with the UI toolkit; until then the level flow only
// names it when it asks UIManager to open it.
#pragma once

class SettlementUI_UIView {};
