#pragma once
// Registration<Interface>: the base that gives an interface its one registered object. The program's own
// object registers itself when it is made and a test registers its double in its place; registered() is
// null before either. An interface gains registered() and registerInstance() by deriving from
// Registration of itself; one whose users need an object at every moment adds instance(), never null,
// which is the registered one or else a stand-in of its own (registeredOr) that answers while none is
// registered.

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
