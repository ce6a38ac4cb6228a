#include "interp/hooks.h"

yarelHookTable yarelHooks = {};
