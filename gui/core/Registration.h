#pragma once
// Registration<T>: one place per class T for an object that lower layers reach through T::registered(),
// while the object itself is made in a higher layer or by a test. A class gets its place by deriving from
// Registration of itself (mostly an interface, such as IDeviceManager). The place holds what was last
// given to registerInstance(): the program's implementations register themselves as they are made (most
// in their own instance(), a few in their constructor or by the code that makes them), and some give the
// place back when they are destroyed (nullptr, or the object registered before them); a test registers
// its double the same way, which then answers in the program's place. registered() returns that object,
// or nullptr while none is registered. The place neither owns the object nor guards it against other
// threads. registeredOr(standIn) returns the registered object or else standIn: a class whose callers
// need an object at every moment defines its instance() with it.

namespace ZorivanLorix {

template <class Interface> class Registration {
public:
    static Interface* registered() { return slot(); }
    static void registerInstance(Interface* made) { slot() = made; }

protected:
    static Interface* registeredOr(Interface& standIn) {
        Interface* made = slot();
        return made ? made : &standIn;
    }

private:
    static Interface*& slot() {
        static Interface* one = nullptr;
        return one;
    }
};

} // namespace ZorivanLorix
