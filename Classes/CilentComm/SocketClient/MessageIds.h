#pragma once
// Every message id the game sends to or handles from the login and game servers, by area.
// "out" is client to server, "in" server to client; a request without a body is header only.
// The prompt key a refusal shows is in quotes.

// clang-format off

// Login, on the login server and on a game server.
constexpr int MSG_LOGIN                   = 1000;    // out: log in, template "User"
constexpr int MSG_LOGIN_REFUSED           = 1001;    // in: refused ("PID_1"; game server "NO_6")
constexpr int MSG_LOGIN_OK                = 1002;    // in: login accepted, the player tables
constexpr int MSG_LOGIN_REFUSED_QUIT      = 100001;  // in: refused ("PID_2"; game server: log out)
constexpr int MSG_LOGIN_REFUSED_HALT      = 1005;    // in: refused ("PID_5"); the login pump stops
constexpr int MSG_LOGIN_REFUSED_OTHER     = 1006;    // in: refused ("PID_6")
constexpr int MSG_SERVER_TABLE            = 1003;    // out: ask for the game-server table
constexpr int MSG_SERVER_TABLE_ANSWER     = 1004;    // in: the game-server table; login complete

// First-login nickname, on the login server.
constexpr int MSG_NICKNAME                = 1100;    // out: the chosen nickname, template "User"
constexpr int MSG_NICKNAME_OK             = 1101;    // in: nickname accepted, the "userdb" table
constexpr int MSG_NICKNAME_REFUSED        = 1102;    // in: nickname refused ("PID_3")
constexpr int MSG_NICKNAME_REFUSED_OTHER  = 1103;    // in: nickname refused ("PID_4")

// Game-server addresses, asked of the hall (login server).
constexpr int MSG_CREATE_SERVER           = 1200;    // out: a server to create on, "GameType"
constexpr int MSG_CREATE_SERVER_OK        = 1201;    // in: its record ("IPv4", "PORT", ...)
constexpr int MSG_CREATE_SERVER_NONE      = 1202;    // in: no server ("NO_4")
constexpr int MSG_JOIN_SERVER             = 1300;    // out: the server of a room, "JoinGameType"
constexpr int MSG_JOIN_SERVER_OK          = 1301;    // in: its record
constexpr int MSG_JOIN_SERVER_NONE        = 1302;    // in: no server
constexpr int MSG_HELD_ROOM_SERVER        = 99996;   // out: the server of the held room
constexpr int MSG_HELD_ROOM_SERVER_OK     = 99995;   // in: its record
constexpr int MSG_HELD_ROOM_SERVER_NONE   = 99994;   // in: none; nothing happens

// Creating, joining and resuming a room, on a game server.
constexpr int MSG_CREATE_ROOM             = 10200;   // out: create, "GameNumberType"
constexpr int MSG_CREATE_ROOM_OK          = 10201;   // in: the new room
constexpr int MSG_CREATE_ROOM_REFUSED     = 10202;   // in: refused ("NO_7")
constexpr int MSG_CREATE_ROOM_BUSY        = 10203;   // in: refused ("NO_4")
constexpr int MSG_CREATE_ROOM_NO_CARDS    = 10204;   // in: refused ("NO_9")
constexpr int MSG_JOIN_ROOM               = 10300;   // out: join a room, template "JoinRoom"
constexpr int MSG_JOIN_ROOM_OK            = 10301;   // in: the seat records
constexpr int MSG_JOIN_ROOM_NOT_FOUND     = 10302;   // in: refused ("Error_4"), room forgotten
constexpr int MSG_JOIN_ROOM_REFUSED       = 10303;   // in: refused ("Error_5"), room forgotten
constexpr int MSG_JOIN_ROOM_QUIT          = 10304;   // in: refused; back to the login scene
constexpr int MSG_GIVE_UP_ROOM            = 10307;   // out: give up the held room (unsent)
constexpr int MSG_RESUME_ROOM             = 10309;   // in: already seated: the running room
constexpr int MSG_RESUME_ROOM_GONE        = 10310;   // in: the held room is gone
constexpr int MSG_RESUME_ROOM_ENDED       = 10311;   // in: the held room is gone
constexpr int MSG_RESUME_ARRANGING        = 10312;   // out: resumed while arranging
constexpr int MSG_RESUME_ARRANGING_ANSWER = 10313;   // in: every player's arranging state
constexpr int MSG_RESUME_SHOWDOWN         = 10315;   // out: resumed during the showdown
constexpr int MSG_RESEND_CARDS            = 10317;   // out: send the own deal again
constexpr int MSG_RESEND_CARDS_ANSWER     = 10318;   // in: the own deal, as the deal

// At the table, on a game server.
constexpr int MSG_PLAYER_SAT              = 10305;   // in: a player sat down
constexpr int MSG_ARRANGE_STATE           = 10314;   // in: one player's arranging state
constexpr int MSG_LEAVE_ROOM              = 10400;   // out: leave the room
constexpr int MSG_LEAVE_ROOM_OK           = 10401;   // in: left; back to the hall
constexpr int MSG_LEAVE_ROOM_REFUSED      = 10402;   // in: leaving refused ("Error_6")
constexpr int MSG_PLAYER_LEFT             = 10403;   // in: a player left ("Nameid")
constexpr int MSG_DISSOLVE                = 10500;   // out: ask the others to dissolve the room
constexpr int MSG_DISSOLVE_DONE           = 10501;   // in: the room is dissolved
constexpr int MSG_DISSOLVE_REFUSED        = 10502;   // in: the vote refused it ("NO_1")
constexpr int MSG_DISSOLVE_WAIT           = 10503;   // in: own request taken; wait for the vote
constexpr int MSG_DISSOLVE_VOTE           = 10510;   // in: another player asks to dissolve; vote
constexpr int MSG_DISSOLVE_AGREE          = 10511;   // out: vote yes
constexpr int MSG_DISSOLVE_DISAGREE       = 10512;   // out: vote no
constexpr int MSG_PLAYER_DROPPED          = 10600;   // in: a player lost the connection ("Nameid")
constexpr int MSG_ROOM_CLOSED             = 10700;   // in: the room was closed ("Error_7")
constexpr int MSG_READY                   = 20001;   // out: ready, template "PublicMsgPak"
constexpr int MSG_READY_OK                = 20002;   // in: own ready accepted
constexpr int MSG_PLAYER_READY            = 20003;   // in: another player is ready ("Account")
constexpr int MSG_READY_REFUSED           = 20004;   // in: ready refused ("NO_14")
constexpr int MSG_DEAL                    = 20005;   // in: the own thirteen cards and round
constexpr int MSG_ARRANGE                 = 20006;   // out: the arranged rows
constexpr int MSG_ARRANGE_OK              = 20007;   // in: arrangement accepted
constexpr int MSG_PLAYER_ARRANGED         = 20008;   // in: another player has arranged ("Account")
constexpr int MSG_ARRANGE_REFUSED         = 20009;   // in: arrangement refused ("GAME_5")
constexpr int MSG_ARRANGE_REFUSED_OTHER   = 20010;   // in: arrangement refused ("GAME_6")
constexpr int MSG_ALL_HANDS               = 20011;   // in: every player's arranged hand
constexpr int MSG_SCORES                  = 20012;   // in: every player's round scores
constexpr int MSG_EXTEND                  = 20013;   // out: extend the room by more rounds
constexpr int MSG_EXTEND_OK               = 20014;   // in: extended; the extender owns the room
constexpr int MSG_PLAYER_EXTENDED         = 20015;   // in: another player extended the room
constexpr int MSG_EXTEND_NOTICE           = 20016;   // in: an extension notice ("NickName")
constexpr int MSG_LEAVE_ASKED             = 20017;   // in: the server asks the player to leave
constexpr int MSG_CHAT                    = 20100;   // out: a phrase, template "GameChatInfo"
constexpr int MSG_PLAYER_CHAT             = 20101;   // in: a player's phrase
constexpr int MSG_PLAYER_CHAT_ALT         = 20102;   // in: a player's phrase, handled as 20101

// Lobby services, on whichever server is connected.
constexpr int MSG_INVITE_CODE             = 101000;  // out: bind an invitation code ("binding")
constexpr int MSG_INVITE_CODE_OK          = 101001;  // in: bound; the gift is added
constexpr int MSG_INVITE_CODE_UNKNOWN     = 101002;  // in: no referrer with this code ("NO_13")
constexpr int MSG_INVITE_CODE_FAILED      = 101003;  // in: failed; counted as bound, no gift
constexpr int MSG_INVITE_CODE_REFUSED     = 101004;  // in: binding not allowed ("NO_21")
constexpr int MSG_PAY_CHECK               = 102000;  // out: check a payment; name: player id
constexpr int MSG_PAY_CHECK_CREDITED      = 102001;  // in: credited ("recharge")
constexpr int MSG_PAY_CHECK_NONE          = 102002;  // in: nothing credited ("NO_15")
constexpr int MSG_PAY_CHECK_FAILED        = 102003;  // in: the check failed
constexpr int MSG_CREDIT_CHECK            = 103000;  // out: pending credit, on hall entry
constexpr int MSG_CREDIT_CHECK_CREDITED   = 103001;  // in: credited ("recharge")
constexpr int MSG_CREDIT_CHECK_NONE       = 103002;  // in: nothing pending
constexpr int MSG_CREDIT_CHECK_FAILED     = 103003;  // in: the check failed

// Keeping the connection alive.
constexpr int MSG_PING                    = 1400000; // out: ping; name: the account
constexpr int MSG_PING_ANSWER             = 1400001; // in: ping answer; gives the latency
constexpr int MSG_HEARTBEAT_PING          = 99997;   // out: background keep-alive, name "NULL"
constexpr int MSG_HEARTBEAT_ECHO          = 99998;   // in: heartbeat echo, kept as a token
constexpr int MSG_HEARTBEAT_PACK          = 99999;   // out: the link heartbeat "HEARTBEAT_PACK"

// clang-format on
