#pragma once
// A plain class made on first use, once, also when threads ask at once; it
// lives to the end of the process.
//
//   class Names : public LazySingleton<Names> {
//     friend class LazySingleton<Names>;
//     Names() = default;
//   };

namespace kestrel {

template <class T>
class LazySingleton {
 public:
  static T& GetInstance() {
    static T* instance = new T();  // a function-local static starts once, thread-safely
    return *instance;
  }

 protected:
  LazySingleton() = default;
};

}  // namespace kestrel
