"""Shared pieces of the script binding outputs of the config and lobby families.

The generated registration code binds every member through one plain function
of the signature `RawFn` (src/script/exports/SchemaMembers.h), written here as
a captureless lambda, so that it instantiates no template per member.
"""

from framework import cpp

import re

_PARAMS = (("lua_State*", "L"), ("void*", "p"), ("int", "i"), ("const ArgCtx&", "c"))


def raw(body):
    """A RawFn lambda; `body` uses L, p (the object), i (first argument) and c (the context)."""
    params = ", ".join(f"{t} {n}" if re.search(rf"\b{n}\b", body) else t for t, n in _PARAMS)
    return f"[]({params}) {{ {body} }}"


def getter(cls, expr, push="Push"):
    """Pushes `expr`, where `self` names the object."""
    return raw(f"auto& self = *static_cast<{cls}*>(p); {push}(L, {expr}); return 1;")


def setter(cls, call):
    """Runs `call`, where `self` names the object and `v` the argument's value."""
    return raw(f"auto& self = *static_cast<{cls}*>(p); {call}; return 0;")


def script_mode(ctx, outputs_option="outputs"):
    value = ctx.options.get(outputs_option, "types")
    if value not in ("types", "script"):
        raise ValueError(f"option outputs={value}: expected 'types' or 'script'")
    return value == "script"


def header(ctx, guard_fn, doc):
    w = cpp.Writer()
    w.lines(ctx.banner())
    w.line("#pragma once")
    w.line(f"// {doc}")
    w.line()
    w.line("struct lua_State;")
    w.line()
    w.lines(cpp.namespace_open("kestrel::script::exports"))
    w.line(f"void {guard_fn}(lua_State* L);")
    w.lines(cpp.namespace_close("kestrel::script::exports"))
    return w.text()
