#pragma once
// The event names shared by the screens on the event bus. Each source file that includes this
// builds its own copy. Other names ("20013", "StartPlayAudio", "StopPlayAduio",
// "wxloginsuccess", "wxloginfailed", "reLogin") are written as literals where they are used.

#include <string>

static const std::string HALL_EVENT_HEAD = "HallEvent.HEAD";
static const std::string HALL_EVENT_CARD = "HallEvent.CARD";
static const std::string HALL_EVENT_MONEY = "HallEvent.MONEY";
static const std::string HALL_EVENT_NEWROOM = "HallEvent.NEWROOM";
static const std::string HALL_EVENT_JOINROOM = "HallEvent.JOINROOM";
static const std::string HALL_EVENT_CREATE_LOADING = "HallEvent.CREATE.LOADING";
static const std::string HALL_EVENT_REMOVE_LOADING = "HallEvent.REMOVE.LOADING";
static const std::string ADD_USER_MONEY_EVENT = "ADD_USER_MONEY_EVENT";
static const std::string BIND_PAY_EVENT = "BIND_PAY";
static const std::string GAMEINFO_SCORE_EVENT = "GAMEINFO.SCORE";
static const std::string CHANGE_GAME_NUM_EVENT = "CHANGE.GAME.NUM.EVENT";
static const std::string RESET_GAME_NUM_EVENT = "RESET.GAME.NUM.EVENT";
static const std::string CLEAR_GAME_NUM_EVENT = "CLEAR.GAME.NUM.EVENT";
static const std::string GAMESERVER_CTECT_RECONN_EVENT = "GAMESERVER.CTECT.RECONN";
static const std::string MASTER_BREAK_END_EVENT = "MASTER.BREAK.END";
static const std::string HORSE_EVENT = "HORSE.EVENT";
static const std::string RESET_GAME_CONTINUE_EVENT = "RESET.GAME.CONTINUE.EVENT";
static const std::string RESUME_PALY_POSITION_EVENT = "RESUME_PALY_POSITION_EVENT";
static const std::string RECONNECT_SUCCESS_EVENT = "RECONNECT_SUCCESS_EVENT";
