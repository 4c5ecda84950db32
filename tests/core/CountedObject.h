#pragma once

#include <cstdint>

// An owned object that counts its deletions, to show each is deleted exactly once.
class Counted {
public:
    explicit Counted(int32_t* deletions, int32_t id = 0) : m_deletions(deletions), m_id(id) {}
    virtual ~Counted() { ++*m_deletions; }
    int32_t GetId() const { return m_id; }

private:
    int32_t* m_deletions;
    int32_t m_id;
};
