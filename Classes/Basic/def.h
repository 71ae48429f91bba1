#pragma once
// Base of the record classes: code that holds a record of a level it cannot see (a packet body)
// holds a def and knows the level from context.

class def {
public:
    virtual ~def() = default;
};
