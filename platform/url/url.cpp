#include "platform/url/url.hpp"
