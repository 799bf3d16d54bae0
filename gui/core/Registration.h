#pragma once
// The one registered object of an interface: the program's own registers itself when it is made, a test
// registers its double in its place; null before either. An interface gains registered() and
// registerInstance() by deriving from Registration of itself. An interface whose users need an object at
// every moment adds instance(), never null: the registered one, else a stand-in of its own
// (registeredOr), which answers while none is registered.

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
