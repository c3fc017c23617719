"""Devices."""

from __future__ import annotations

import ctypes
import re
import threading
import warnings
from contextlib import contextmanager
from types import TracebackType
from typing import Dict, Iterator, Mapping, Optional, Tuple, Type, Union
from urllib.parse import quote

from koine._errors import KoineError, NotSupportedError, RefusedError, error_class
from koine._library import NO_RESOURCE, OK, VISITOR, Options, decoded, encoded, lib, taken
from koine._types import Answer, Info, Stream, info_from, profiles_in

_UNKNOWN_PARAMETER = -11
_MODES = ("", "AUTO", "MOBILE", "ONLY_META", "ONLY_STATUS")
_ENCODINGS = ("", "H264", "H265", "MPEG4", "JPEG")
_LEFT_AS_IT_IS = "!\"$'()*,-./:;<=>?@[\\]^_`{|}~"  # in a value: printable, and none of % & # +


def _values_of(text: bytes) -> Dict[str, str]:
    values: Dict[str, str] = {}

    def visit(key: bytes, value: bytes, _context: object) -> int:
        values[decoded(key)] = decoded(value)
        return 0

    if lib.koine_visit_values(text, VISITOR(visit), None) != OK:
        raise MemoryError
    return values


def _item(key: str, value: object) -> str:
    """An item of a set-up line; nothing for what was not asked for."""
    if value is None or value == "":
        return ""
    text = str(value)
    if any(c in text for c in "& \t\r\n"):
        raise ValueError(f"{text!r} must be one word without &")
    return f"&{key}={text}"


def _size_text(size: Union[Tuple[int, int], str, None]) -> str:
    if size is None:
        return ""
    if isinstance(size, str):
        text = size
    elif isinstance(size, (tuple, list)) and [type(side) for side in size] == [int, int]:
        text = f"{size[0]}x{size[1]}"
    else:
        text = ""
    if not re.fullmatch("[1-9][0-9]{0,5}x[1-9][0-9]{0,5}", text, re.ASCII):
        raise ValueError(f"{size!r} is no size; give one like (1280, 720)")
    return text


def _choice(kind: str, value: str, choices: Tuple[str, ...]) -> str:
    if value not in choices:
        raise ValueError(f"there is no {kind} {value!r}; there are {', '.join(choices[1:])}")
    return value


def _channel_items(channel: Optional[int]) -> str:
    if channel is None:
        return ""
    # Channels are counted from 0 in the one item and from 1 in the other.
    return _item("StreamSetup.Setting.Channel", channel - 1) + _item("StreamSetup.Live.Channel", channel)


class Device:
    """One device, made by `koine.open`. To be closed, or used in a with statement.

    Any thread may use it; requests to one device wait for each other. `uid` is a number of your own choice for
    who asks: two streams of a device need two of them.
    """

    def __init__(self, handle: ctypes.c_void_p) -> None:
        self._handle: Optional[ctypes.c_void_p] = handle
        self._users = 0
        self._idle = threading.Condition()

    def __enter__(self) -> Device:
        return self

    def __exit__(
        self,
        kind: Optional[Type[BaseException]],
        error: Optional[BaseException],
        trace: Optional[TracebackType],
    ) -> None:
        self.close()

    def __del__(self) -> None:
        if getattr(self, "_handle", None) is not None:
            self.close()

    def __repr__(self) -> str:
        return "<closed koine.Device>" if self._handle is None else f"<koine.Device {self.address}>"

    @contextmanager
    def _used(self) -> Iterator[ctypes.c_void_p]:
        """The library's object, which lives at least as long as somebody uses it."""
        with self._idle:
            if self._handle is None:
                raise ValueError("the device is closed")
            handle = self._handle
            self._users += 1
        try:
            yield handle
        finally:
            with self._idle:
                self._users -= 1
                self._idle.notify_all()

    def close(self) -> None:
        """Ends the object, when requests that are under way have ended. A second time does nothing."""
        with self._idle:
            handle, self._handle = self._handle, None
            self._idle.wait_for(lambda: self._users == 0)
        if handle is not None:
            lib.koine_close(handle)

    def disconnect(self) -> None:
        """Closes the connection to the device; the next request opens one."""
        with self._used() as handle:
            lib.koine_disconnect(handle)

    @property
    def address(self) -> str:
        """ "http://host:port", without user name and password."""
        with self._used() as handle:
            return decoded(lib.koine_address(handle))

    @property
    def requests_sent(self) -> int:
        """Requests that went to the device. A line that added none was answered from what is known."""
        with self._used() as handle:
            return int(lib.koine_requests_sent(handle))

    @property
    def requests_failed(self) -> int:
        """Those of them that failed or were refused."""
        with self._used() as handle:
            return int(lib.koine_requests_failed(handle))

    def request(self, line: str, *, uid: int = 1) -> Answer:
        """Answers one line of the dialect, for example "Config.cgi?action=get&category=Video.*".

        Raises KoineError when it is not answered, or answered with the status of a failure.
        """
        text = ctypes.c_void_p()
        with self._used() as handle:
            result = lib.koine_request(handle, uid, encoded(line), ctypes.byref(text))
        answer = taken(text)
        status = lib.koine_status(answer)
        if result != OK or status != 0:
            raise self._error(result, status, line, answer)
        return Answer(decoded(answer), _values_of(answer))

    def _error(self, result: int, status: int, line: str, answer: bytes = b"") -> Exception:
        if result == NO_RESOURCE and not answer:
            return MemoryError()
        said = decoded(lib.koine_result_text(result))
        if result == OK:
            said = f"the device refused with status {status}"
        message = f"{self.address}: {line}: {said} (result {result})"
        return error_class(result, status)(message, result, status, decoded(answer))

    def prepare_media(self, *, uid: int = 1) -> None:
        """Learns all media profiles and puts qualities on the scale from 0 to 10; `info`, `get` and `set` do it
        themselves where it is needed."""
        with self._used() as handle:
            result = lib.koine_prepare_media(handle, uid)
        if result != OK:
            raise self._error(result, 0, "Capability.cgi?action=get", b"-")

    def get(self, category: str, *, uid: int = 1) -> Mapping[str, str]:
        """Settings: of a category ("Video") or of a key, in which * stands for anything ("Video.I0.*")."""
        if category == "Media" or category.startswith("Media."):
            self.prepare_media(uid=uid)
        key = category if "." in category else category + ".*"
        return self.request("Config.cgi?action=get&category=" + key, uid=uid).values

    def set(self, settings: Mapping[str, object], *, uid: int = 1) -> Answer:
        """Changes settings, all or none: {"Video.I0.Brightness": 60}."""
        if not settings:
            raise ValueError("there is nothing to set")
        if any(key.startswith("Media.") for key in settings):
            self.prepare_media(uid=uid)
        line = "Config.cgi?action=set"
        for key, value in settings.items():
            if not key or any(c in key for c in "=&?# \t\r\n"):
                raise ValueError(f"{key!r} is no key")
            line += f"&{key}={quote(str(value), safe=_LEFT_AS_IT_IS)}"
        return self.request(line, uid=uid)

    def info(self, *, uid: int = 1) -> Info:
        """What the device is and can do."""
        login = dict(self.request("Login.cgi", uid=uid).values)
        self.prepare_media(uid=uid)
        capability = dict(self.request("Capability.cgi?action=get", uid=uid).values)
        try:
            media = self.get("Media", uid=uid)
        except RefusedError as error:
            if not _means_absent(error):
                raise
            media = {}
        return info_from(login, capability, media)

    def stream(
        self,
        *,
        uid: int = 1,
        mode: str = "",
        token: str = "",
        size: Union[Tuple[int, int], str, None] = None,
        fps: Optional[int] = None,
        quality: Optional[float] = None,
        bitrate: Optional[int] = None,
        encoding: str = "",
        channel: Optional[int] = None,
        transport: str = "TCP",
    ) -> Stream:
        """Sets a stream up and tells where it is. The encoder of the profile that serves it is changed to what is
        asked for here; the size becomes the nearest that the profile offers.

        What a user was given stays, a mode above all, and its encoder settings are sent once: a stream of another
        kind wants another `uid`.

        mode: "AUTO" takes the first profile for live view, "MOBILE" the one for mobile viewing, both with a size;
              "ONLY_META" and "ONLY_STATUS" are streams without pictures; "" the first profile
        token: the profile with this token, instead of a mode
        size: (1280, 720) or "1280x720"
        quality: from 0 to 10
        encoding: "H264", "H265", "MPEG4" or "JPEG"; a warning tells when the stream has another one: "AUTO" and
              "MOBILE" choose it themselves, and a profile cannot do each of them
        channel: of a recorder or video server, counted from 1

        Raises ValueError for what cannot be set up, a token that no profile has among it: nothing is changed then.
        """
        if mode and token:
            raise ValueError("give a mode or a token, not both: a mode chooses the profile itself")
        encoder = "StreamSetup.VideoEncoderConfiguration."
        line = "Stream.cgi?action=set" + _item("StreamSetup.Stream", "RTP-Unicast")
        line += _item("StreamSetup.Transport.Protocol", transport)
        line += _item("ProfileMode", _choice("mode", mode, _MODES)) + _item("ProfileToken", token)
        line += _channel_items(channel)
        line += _item(encoder + "Encoding", _choice("encoding", encoding, _ENCODINGS))
        line += _item(encoder + "Resolution.NxN", _size_text(size))
        line += _item(encoder + "Quality", quality)
        line += _item(encoder + "RateControl.FrameRateLimit", fps)
        line += _item(encoder + "RateControl.BitrateLimit", bitrate)
        if token:
            self._demand_profile(token, transport, channel, uid)
        self.request(line, uid=uid)
        stream = self._stream(uid)
        served_by = (("encoding", encoding, stream.values.get("Stream.Profile.Encoding", "")),
                     ("profile", token, stream.token))
        for what, wanted, got in served_by:
            if wanted and got and got != wanted:
                warnings.warn(f"{self.address}: the stream has the {what} {got}, not {wanted}", stacklevel=2)
        return stream

    def _demand_profile(self, token: str, transport: str, channel: Optional[int], uid: int) -> None:
        """The library serves an unknown token by another profile, and that one's encoder would be changed."""
        # A set-up that names no stream fills the caches, with the profiles of the channel, and changes nothing.
        line = "Stream.cgi?action=set" + _item("StreamSetup.Transport.Protocol", transport)
        self.request(line + _channel_items(channel), uid=uid)
        try:
            media = self.request("Config.cgi?action=get&category=Media.*", uid=uid).values
        except RefusedError:  # a device without profiles takes any token
            return
        tokens = [profile.token for profile in profiles_in(media)]
        if tokens and token not in tokens:
            raise ValueError(f"{self.address}: no profile has the token {token!r}; there are {', '.join(tokens)}")

    def _stream(self, uid: int) -> Stream:
        values = self.request("Stream.cgi?action=get", uid=uid).values
        token = values.get("ProfileToken", "")
        # Without the token any H.264 profile would do.
        answer = self.request("Onvif.cgi?action=GetStreamUri" + _item("ProfileToken", token), uid=uid)
        return Stream(answer.values.get("GetStreamUriResponse.MediaUri.Uri", ""), token, values)


def _means_absent(error: KoineError) -> bool:
    return isinstance(error, NotSupportedError) or error.result in (NO_RESOURCE, _UNKNOWN_PARAMETER) or (
        error.result == OK and error.status == _UNKNOWN_PARAMETER
    )


def open(  # noqa: A001 - as in koine.open(url)
    url: str,
    *,
    username: str = "",
    password: str = "",
    vendor: str = "",
    uri_pattern: str = "",
    rtsp_port: int = 554,
    credentials_in_uri: bool = False,
    connections: int = 2,
) -> Device:
    """Makes the object for the device at `url` ("http://user:password@host:port"). Nothing is sent yet.

    username, password: instead of those in the URL
    vendor: "TOVLIN..." and "ONLY_STREAM..." have meanings
    uri_pattern: of stream URIs, like "rtsp://{address}:{rtsp_port}/{token}"
    credentials_in_uri: whether stream URIs carry user name and password
    connections: how many the device may see at a time; with 1 nothing is asked ahead

    Raises ValueError when URL or options cannot be used; its text never holds a password.
    """
    options = Options(
        ctypes.sizeof(Options),
        encoded(username),
        encoded(password),
        encoded(vendor),
        encoded(uri_pattern),
        rtsp_port,
        int(credentials_in_uri),
        connections,
    )
    handle = ctypes.c_void_p()
    problem = ctypes.c_void_p()
    result = lib.koine_open(encoded(url), ctypes.byref(options), ctypes.byref(handle), ctypes.byref(problem))
    text = decoded(taken(problem))
    if result == NO_RESOURCE:
        raise MemoryError
    if result != OK:
        raise ValueError(text)
    return Device(handle)
