// The managers' static objects, in load order, and their pointers. Managers that are not part
// of the program yet keep their numbered place as a comment; a new one goes in at its number.
// They are destroyed in the reverse order when the program ends.

#include "CConfig/Singleton.h"

#include "Basic/CKey.h"
#include "CConfig/CCConfig.h"
#include "CConfig/CCSceneList.h"
#include "CConfig/cAutoFun.h"
#include "CilentComm/SocketClient/SendLogic.h"
#include "CilentComm/SocketClient/ThreadPool.h"
#include "CommonUIFile/CommonAudio.h"
#include "CommonUIFile/GameRecordData.h"
#include "CommonUIFile/TipHelper.h"
#include "DBConfig/DBConfig.h"
#include "DBConfig/cIndexManger.h"
#include "GUI/EventControllerDispatcher.h"
#include "GameTable/GPoker/ObjGPoker.h"
#include "Interface/Analytics.h"
#include "Interface/PayIAP.h"
#include "Interface/WXLogin.h"
#include "playerdb/cPlayer.h"

template <>
CKey* Singleton<CKey>::mSingleton = nullptr;
template <>
ThreadPool* Singleton<ThreadPool>::mSingleton = nullptr;
template <>
SendLogic* Singleton<SendLogic>::mSingleton = nullptr;
template <>
CCConfig* Singleton<CCConfig>::mSingleton = nullptr;
template <>
GameRecordData* Singleton<GameRecordData>::mSingleton = nullptr;
template <>
cIndexManger* Singleton<cIndexManger>::mSingleton = nullptr;
template <>
DBConfig* Singleton<DBConfig>::mSingleton = nullptr;
template <>
EventControllerDispatcher* Singleton<EventControllerDispatcher>::mSingleton = nullptr;
template <>
CCSceneList* Singleton<CCSceneList>::mSingleton = nullptr;
template <>
CommonAudio* Singleton<CommonAudio>::mSingleton = nullptr;
template <>
TipHelper* Singleton<TipHelper>::mSingleton = nullptr;
template <>
cAutoFun* Singleton<cAutoFun>::mSingleton = nullptr;
template <>
cPlayer* Singleton<cPlayer>::mSingleton = nullptr;
template <>
Analytics* Singleton<Analytics>::mSingleton = nullptr;
template <>
PayIAP* Singleton<PayIAP>::mSingleton = nullptr;
template <>
WXLogin* Singleton<WXLogin>::mSingleton = nullptr;

// 1. An empty class, first in the order.
CKey theCKey;
// 2. Every worker is started through it.
ThreadPool theThreadPool;
// 3. The server link is built here with it and starts without a connection.
CCConfig theCCConfig;
// 4. The older connection family's queue; nothing uses it.
SendLogic theSendLogic;
// 5.
TipHelper theTipHelper;
// 6. The older record ring, then the game-record index.
GameRecordData theGameRecordData;
cIndexManger thecIndexManger;
// 7.
DBConfig theDBConfig;
// 8. The table-game registrar: makes the room logic and binds "GPoker".
ObjGPoker theObjGPoker;
// 9.
EventControllerDispatcher theEventControllerDispatcher;
// 10. theAnalytics, thePayIAP, theWXLogin
Analytics theAnalytics;
PayIAP thePayIAP;
WXLogin theWXLogin;
// 11.
CCSceneList theCCSceneList;
// 12.
CommonAudio theCommonAudio;
// 13.
cAutoFun thecAutoFun;
// 14. The player and the room being played; empty until the first login answer.
cPlayer thecPlayer;
