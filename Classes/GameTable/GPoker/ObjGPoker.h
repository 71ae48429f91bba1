#pragma once
// The table-game registrar: its static object, built with the other managers when the program
// is loaded, binds the game name "GPoker" to the factory of the thirteen-card table screen.

namespace hostkit {
class Node;
}

class ObjGPoker {
public:
    ObjGPoker();

    // A new thirteen-card table screen; null when it cannot be made.
    static hostkit::Node* createTable();
};
