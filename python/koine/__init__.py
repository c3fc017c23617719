"""One dialect for every network camera.

A device is opened by its URL, asked in lines of the dialect, and tells what it is and where its streams are:

    import koine

    with koine.open("http://admin:secret@192.168.0.10") as camera:
        print(camera.info().product)
        print(camera.stream(mode="AUTO", size=(1280, 720)).uri)

What goes wrong is raised as a KoineError with the result of the library and a text that says what happened.
Devices may be shared by threads. Texts that are no UTF-8 come with replacement characters.
"""

from koine._device import Device, open
from koine._errors import (
    AuthenticationError,
    KoineError,
    NotSupportedError,
    RefusedError,
    ResponseTimeoutError,
    UnreachableError,
)
from koine._settings import (
    library_version,
    set_connect_time_limit,
    set_request_time_limit,
    set_tls_authority_file,
    set_tls_pinned_key,
    set_tls_verification,
    trace_to,
)
from koine._types import Answer, Info, Profile, Stream

__version__ = "0.1.0"

__all__ = [
    "Answer",
    "AuthenticationError",
    "Device",
    "Info",
    "KoineError",
    "NotSupportedError",
    "Profile",
    "RefusedError",
    "ResponseTimeoutError",
    "Stream",
    "UnreachableError",
    "__version__",
    "library_version",
    "open",
    "set_connect_time_limit",
    "set_request_time_limit",
    "set_tls_authority_file",
    "set_tls_pinned_key",
    "set_tls_verification",
    "trace_to",
]
