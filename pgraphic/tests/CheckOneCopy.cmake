# The programs that link the image library's shared object take the library, and the file and
# message-box services it carries, from there alone: a second copy inside a program would hold a
# second message-box handler and second test seams that the library never sees.
# usage: cmake -DPROGRAMS=a;b -P CheckOneCopy.cmake
foreach(program IN LISTS PROGRAMS)
    execute_process(COMMAND nm --defined-only --demangle ${program} OUTPUT_VARIABLE symbols
                    COMMAND_ERROR_IS_FATAL ANY)
    foreach(symbol "platform::ShowMessageBox(" "platform::SetMessageBoxHandler(" "platform::TStream::ReadBuffer("
                   "platform::replacing_seam::SetStepHook(" "pg::TPixelGraphic::SetSize(")
        string(FIND "${symbols}" "${symbol}" at)
        if(NOT at EQUAL -1)
            message(SEND_ERROR "${program} holds its own copy of ${symbol}...); it must come from libpgraphic")
        endif()
    endforeach()
endforeach()
