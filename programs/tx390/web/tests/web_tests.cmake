# The web console's tests, each test method a CTest test of its own (so that they spread over
# the jobs), under Debian's Python with Selenium and Chromium: skipped, saying why, without
# them. Each starts its own tx390 web on the simulated board in real time.
set(web_tests_dir ${CMAKE_CURRENT_LIST_DIR})
set(web_tmp ${CMAKE_CURRENT_BINARY_DIR}/web-tmp)
set(python /usr/bin/python3)

# A killed test leaves its browser profile behind: the folder is emptied before the tests.
# (webtest.py makes it again.)
add_test(NAME tx390.web.clean_tmp COMMAND ${CMAKE_COMMAND} -E rm -rf ${web_tmp})
set_tests_properties(tx390.web.clean_tmp PROPERTIES FIXTURES_SETUP web_tmp LABELS "tools")

# "Class.test_name" for every test method of a unittest file, in the file's order.
function(web_test_names file out)
    file(STRINGS ${file} lines REGEX "^class [A-Za-z]+\\(|^    def test_")
    set(names "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^class ([A-Za-z]+)\\(")
            set(class ${CMAKE_MATCH_1})
        elseif(line MATCHES "def (test_[a-z0-9_]+)")
            list(APPEND names ${class}.${CMAKE_MATCH_1})
        endif()
    endforeach()
    set(${out} ${names} PARENT_SCOPE)
endfunction()

set(skip "")
if(NOT EXISTS ${python})
    set(skip "skipped: ${python} (Debian's Python) is not installed")
else()
    execute_process(COMMAND ${python} -c "import selenium" RESULT_VARIABLE no_selenium
                    OUTPUT_QUIET ERROR_QUIET)
    if(no_selenium)
        set(skip "skipped: python3-selenium is not installed")
    elseif(NOT EXISTS /usr/bin/chromium OR NOT EXISTS /usr/bin/chromedriver)
        set(skip "skipped: chromium and chromium-driver are not installed")
    endif()
endif()

# Every web_<group>_test.py here is a suite: tx390.web.<group>.<test name>.
file(GLOB suites CONFIGURE_DEPENDS ${web_tests_dir}/web_*_test.py)
foreach(file IN LISTS suites)
    get_filename_component(suite ${file} NAME_WE)
    string(REGEX REPLACE "^web_(.*)_test$" "\\1" group ${suite})
    web_test_names(${file} names)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    foreach(name IN LISTS names)
        string(REGEX REPLACE "^.*\\.test_" "" short ${name})
        set(test tx390.web.${group}.${short})
        if(skip)
            add_test(NAME ${test} COMMAND ${CMAKE_COMMAND} -E echo "${skip}")
            set_tests_properties(${test} PROPERTIES SKIP_REGULAR_EXPRESSION "^skipped: ")
        else()
            add_test(NAME ${test} COMMAND ${python} ${file} ${name})
        endif()
        set_tests_properties(${test} PROPERTIES LABELS "tools" TIMEOUT 120
            FIXTURES_REQUIRED web_tmp
            ENVIRONMENT "TX390=$<TARGET_FILE:tx390>;TMPDIR=${web_tmp}"
            ENVIRONMENT_MODIFICATION "TX390_BUS=unset:;TX390_SIM=unset:;TX390_TRACE=unset:")
        tx390_private_board_lock(${test})
    endforeach()
endforeach()

# The page's files compressed, as a browser gets them (a size, not a timing).
if(EXISTS ${python})
    add_test(NAME tx390.web.assets_compressed_size
             COMMAND ${python} ${web_tests_dir}/asset_size_test.py ${TX390_WEB_ASSETS})
    set_tests_properties(tx390.web.assets_compressed_size PROPERTIES LABELS "tools")
endif()
