#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

// One constant value shared by every record that carries it: a document repeats a few dozen
// element and attribute names hundreds of thousands of times, and a copy in each record would be
// most of the document's memory. The value never changes once made, so records of several threads
// may share it. An empty handle holds no value.
//
// A lasting value is never destroyed, so its handles are copied and dropped without touching its
// counter: that counter is an atomic operation, which waits for every store the thread has
// pending, and a document's load and destruction made two per attribute. Only a bounded table
// makes lasting values (YXMLLastingNames.h).
template <class T> class YXMLShared {
public:
    YXMLShared() = default;
    // A value of its own holding a copy of the given one.
    explicit YXMLShared(const T& value) : m_record(new Record{value, {1}, false}) {}
    // A value that lives as long as the program.
    static YXMLShared MakeLasting(const T& value) {
        YXMLShared shared;
        shared.m_record = new Record{value, {1}, true};
        return shared;
    }
    YXMLShared(const YXMLShared& other) noexcept : m_record(other.m_record) { Retain(); }
    YXMLShared(YXMLShared&& other) noexcept : m_record(std::exchange(other.m_record, nullptr)) {}
    YXMLShared& operator=(YXMLShared other) noexcept {
        std::swap(m_record, other.m_record);
        return *this;
    }
    ~YXMLShared() { Release(); }

    explicit operator bool() const { return m_record != nullptr; }
    // The value; only for a handle that holds one.
    const T& Get() const { return m_record->value; }

private:
    struct Record {
        T value;
        std::atomic<int32_t> references;
        bool lasting; // set once when made, never changed
    };

    void Retain() noexcept {
        if (m_record && !m_record->lasting) m_record->references.fetch_add(1, std::memory_order_relaxed);
    }
    void Release() noexcept {
        if (m_record && !m_record->lasting &&
            m_record->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete m_record;
    }

    Record* m_record = nullptr;
};
