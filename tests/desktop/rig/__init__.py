"""The real-window test rig: a private desktop per test, the local fake of the hosted app, a
recording default handler, and a unittest base class that ties them together."""

from .case import DesktopTestCase
from .fake_app import FakeApp
from .program import Program
from .session import DesktopSession
