# SPDX-License-Identifier: MIT
# Run by cmake --install once the programs are in place. As root, installing into the system
# itself (no DESTDIR), it gives the installed capture helper its right for the members of the
# group vqcapture, as ./run.sh does (VQ_GRANT_SCRIPT, scripts/grantcapture.sh), adding the
# user who called sudo to the group. Otherwise the helper stays without the right (a staged
# install cannot hold it; a user cannot give it), and the install says how to give it.
set(helper "${CMAKE_INSTALL_PREFIX}/bin/vantrel-quilvane-capture")
execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
if(uid STREQUAL "0" AND "$ENV{DESTDIR}" STREQUAL "")
    set(arguments "")
    if(NOT "$ENV{SUDO_USER}" STREQUAL "" AND NOT "$ENV{SUDO_USER}" STREQUAL "root")
        list(APPEND arguments --add-user "$ENV{SUDO_USER}")
    endif()
    execute_process(COMMAND "${VQ_GRANT_SCRIPT}" ${arguments} "${helper}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${helper} could not be given its capture right (see above)")
    endif()
else()
    message(STATUS "${helper} cannot capture yet. Once it is in place, as root:\n"
                   "    ${VQ_GRANT_SCRIPT} --add-user USER ${helper}\n"
                   "  lets the members of the group vqcapture capture and adds USER to it;\n"
                   "    ${VQ_GRANT_SCRIPT} --all-users ${helper}\n"
                   "  lets every local user capture. Without the source tree, the first by hand:\n"
                   "    groupadd --system vqcapture; chown root:vqcapture ${helper}\n"
                   "    chmod 0750 ${helper}; setcap cap_net_raw=ep ${helper}\n"
                   "    usermod --append --groups vqcapture USER")
endif()
