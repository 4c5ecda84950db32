#pragma once

#include "platform/InstructionLevel.h"

#include <atomic>

// Every vector kernel is reached through one program-wide pointer that starts at a first-call wrapper.
// The first call asks the processor level once, stores the variant that fits and forwards the call;
// later calls cost one relaxed load and one indirect call. The pointers are constant-initialised, so a
// kernel can be called from any thread, also during static initialisation.

template <typename Fn> struct YKernelVariants {
    Fn sse2;   // levels 0 to 7
    Fn avx2;   // level 8
    Fn avx512; // level 9; a kernel that reuses another build names that routine here
};

template <typename Fn> constexpr Fn ChooseKernelVariant(int level, const YKernelVariants<Fn>& variants) {
    if (level > 8) return variants.avx512;
    if (level == 8) return variants.avx2;
    return variants.sse2;
}

template <typename Fn> class YKernelPointer {
public:
    constexpr explicit YKernelPointer(Fn wrapper) : m_target(wrapper), m_wrapper(wrapper) {}
    YKernelPointer(const YKernelPointer&) = delete;
    YKernelPointer& operator=(const YKernelPointer&) = delete;

    template <typename... Args> decltype(auto) operator()(Args&&... args) const {
        return m_target.load(std::memory_order_relaxed)(static_cast<Args&&>(args)...);
    }

    Fn Get() const { return m_target.load(std::memory_order_relaxed); }
    void Set(Fn routine) { m_target.store(routine, std::memory_order_relaxed); }
    bool IsResolved() const { return Get() != m_wrapper; }

    // Tests only: puts the pointer back to its first-call wrapper.
    void ResetForTesting() { Set(m_wrapper); }

private:
    std::atomic<Fn> m_target;
    const Fn m_wrapper;
};

template <typename Fn> struct YKernelFirstCall;

// The wrapper chooses with its own level reading and runs its own choice, not whatever the pointer
// holds after its store: two threads racing through the first call each run a correct routine.
template <typename R, typename... A> struct YKernelFirstCall<R (*)(A...)> {
    using Fn = R (*)(A...);
    template <YKernelPointer<Fn>& Pointer, const YKernelVariants<Fn>& Variants> static R Call(A... args) {
        const Fn routine = ChooseKernelVariant(GetCPUInstructionLevel(), Variants);
        Pointer.Set(routine);
        return routine(args...);
    }
};

// Defines a kernel pointer in a source file:
//   constinit YKernelPointer<NegateFn> NegateF{KernelWrapper<NegateF, kNegateVariants>()};
template <auto& Pointer, const auto& Variants> constexpr auto KernelWrapper() {
    using Fn = std::remove_cvref_t<decltype(Variants.sse2)>;
    return &YKernelFirstCall<Fn>::template Call<Pointer, Variants>;
}
