// vemo: include this one header to use the engine.
#pragma once

#include "VemoPrerequisites.h"

#include "VemoAnimation.h"
#include "VemoAnimationKeyFrame.h"
#include "VemoClock.h"
#include "VemoColor.h"
#include "VemoColorRect.h"
#include "VemoConfigOption.h"
#include "VemoContainerFile.h"
#include "VemoException.h"
#include "VemoFrameListener.h"
#include "VemoPoint.h"
#include "VemoRawDataContainer.h"
#include "VemoRect.h"
#include "VemoRoot.h"
#include "VemoSingleton.h"
#include "VemoSize.h"
#include "VemoTimer.h"
#include "VemoUtility.h"
