#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace Search {

// A callable passed down for the length of one call, without the allocation
// a std::function makes for a lambda that captures more than two references:
// the text functions call back once for every word of a long register.
template <typename Signature> class FunctionRef;

template <typename Result, typename... Args> class FunctionRef<Result(Args...)> {
public:
    template <typename Callable>
    requires(!std::is_same_v<std::remove_cvref_t<Callable>,
                             FunctionRef> && std::is_invocable_r_v<Result, Callable &, Args...>)
        FunctionRef(Callable &&callable) // NOLINT: converts like a std::function
        : m_callable(const_cast<void *>(static_cast<const void *>(std::addressof(callable)))),
          m_call([](void *callable, Args... args) -> Result {
              return (*static_cast<std::remove_reference_t<Callable> *>(callable))(
                  std::forward<Args>(args)...);
          })
    {
    }

    Result operator()(Args... args) const { return m_call(m_callable, std::forward<Args>(args)...); }

private:
    void *m_callable;
    Result (*m_call)(void *, Args...);
};

} // namespace Search
