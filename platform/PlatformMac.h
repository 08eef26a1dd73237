#pragma once
// The platform layer's plain functions, as both deliverables call them.
#include "platform/Clock.h"
#include "platform/DataDir.h"
#include "platform/LoadLog.h"
#include "platform/ServerControl.h"
#include "platform/TextConvert.h"
#include "platform/WallFiles.h"
