// An object that lives to the very end of the process: its destructor never
// runs. The end of the run comes after every destructor of the program (it
// is the last exit-time step), and still writes through the console, the
// text unit and the file layer.
#pragma once

namespace kov {

template <typename T>
union NeverDestroyed {
  T value;
  constexpr NeverDestroyed() : value() {}
  ~NeverDestroyed() {}
};

}  // namespace kov
