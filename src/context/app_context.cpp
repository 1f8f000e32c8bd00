#include "src/context/app_context.hpp"
